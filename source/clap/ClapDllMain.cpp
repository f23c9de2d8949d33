// Windows hands a DLL its own handle as it loads it. The framework finds the
// module's file and registers its window class with that handle; without it,
// it would take the host's executable for the module.
#include <juce_core/juce_core.h>

#include <windows.h>

extern "C" BOOL WINAPI DllMain (HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        juce::Process::setCurrentModuleInstanceHandle (instance);
    return TRUE;
}
