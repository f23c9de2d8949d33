// A library exporting the names a plug-in module would export if it let its
// statically compiled Highway and embedded resources show: another plug-in
// in the same host process, built with its own copies. Loaded first and
// globally, it receives every call a module makes through such an exported
// name of its own; each function says so and stops the process, and the data
// holds none of the module's resources. A render reaches Highway's names
// (the engine asks which instruction sets run); the resources' names are read
// only by the editor and the presets menu, and the modules' symbol tables
// show that none of them is exported.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define DECOY_EXPORT __attribute__ ((visibility ("default")))

namespace
{
[[noreturn]] void calledInstead (const char* name)
{
    std::fprintf (stderr, "the decoy's %s was called in place of the module's own\n", name);
    std::abort();
}

const char decoyResource[] = "a decoy's resource, not a font";
} // namespace

namespace hwy
{
DECOY_EXPORT std::int64_t SupportedTargets ()
{
    calledInstead ("hwy::SupportedTargets");
}
DECOY_EXPORT void DisableTargets (std::int64_t)
{
    calledInstead ("hwy::DisableTargets");
}
DECOY_EXPORT void SetSupportedTargetsForTest (std::int64_t)
{
    calledInstead ("hwy::SetSupportedTargetsForTest");
}
DECOY_EXPORT void* GetChosenTarget ()
{
    calledInstead ("hwy::GetChosenTarget");
}
DECOY_EXPORT void Abort (const char*, int, const char*, ...)
{
    calledInstead ("hwy::Abort");
}
} // namespace hwy

namespace BinaryData
{
DECOY_EXPORT extern const char* ReadexProExtraLight_ttf;
DECOY_EXPORT extern const char* ReadexProLight_ttf;
DECOY_EXPORT extern const char* ReadexProRegular_ttf;
DECOY_EXPORT extern const char* ReadexProMedium_ttf;
DECOY_EXPORT extern const char* factorybank_txt;
DECOY_EXPORT extern const char* namedResourceList[];
DECOY_EXPORT extern const char* originalFilenames[];

const char* ReadexProExtraLight_ttf = decoyResource;
const char* ReadexProLight_ttf = decoyResource;
const char* ReadexProRegular_ttf = decoyResource;
const char* ReadexProMedium_ttf = decoyResource;
const char* factorybank_txt = decoyResource;
const char* namedResourceList[] = { "decoy" };
const char* originalFilenames[] = { "decoy.txt" };

DECOY_EXPORT const char* getNamedResource (const char*, int&)
{
    calledInstead ("BinaryData::getNamedResource");
}
DECOY_EXPORT const char* getNamedResourceOriginalFilename (const char*)
{
    calledInstead ("BinaryData::getNamedResourceOriginalFilename");
}
} // namespace BinaryData
