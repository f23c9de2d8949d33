// Usage: ostrel-vst3-probe MODULE.dll [--editor OUT.bmp]
// Prints, one fact a line, what the module's exports and class factory give
// a host: the results of InitDll/ExitDll, the factory information and every
// class with its identifier as the 16 bytes the host receives. With
// --editor it then opens the plug-in's editor in a window of its own, as a
// host does, and saves what the window shows as a 24-bit BMP file; then it
// works the editor's menus with the mouse and keys as window messages: a
// typed value, a zoom (which the host's frame hears as a resize) and a
// preset saved by name.
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
using InitDllFunction = bool (*)();
using GetFactoryFunction = IPluginFactory* (*) ();

std::string hexBytes (const TUID bytes)
{
    std::string text;
    char byte[4];

    for (int i = 0; i < 16; ++i)
    {
        std::snprintf (byte, sizeof (byte), i == 0 ? "%02X" : " %02X", static_cast<unsigned char> (bytes[i]));
        text += byte;
    }

    return text;
}

std::wstring widen (const char* text)
{
    std::wstring wide (static_cast<size_t> (MultiByteToWideChar (CP_UTF8, 0, text, -1, nullptr, 0)), L'\0');
    MultiByteToWideChar (CP_UTF8, 0, text, -1, wide.data(), static_cast<int> (wide.size()));
    return wide;
}
// Pumps the window messages for a while, so the editor lays out and paints.
void pumpMessages (DWORD milliseconds)
{
    const auto end = GetTickCount() + milliseconds;

    while (GetTickCount() < end)
    {
        MSG message;
        while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageW (&message);
        }
        Sleep (10);
    }
}

bool saveWindowAsBmp (HWND window, int width, int height, const char* path)
{
    auto* windowDc = GetDC (window);
    auto* memoryDc = CreateCompatibleDC (windowDc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up, as BMP files store rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    auto* bitmap = CreateDIBSection (windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* previous = SelectObject (memoryDc, bitmap);
    const bool copied = BitBlt (memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY) != 0;
    GdiFlush();

    const auto rowBytes = static_cast<DWORD> (((width * 3) + 3) & ~3);
    const auto imageBytes = rowBytes * static_cast<DWORD> (height);
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof (BITMAPFILEHEADER) + sizeof (BITMAPINFOHEADER);
    header.bfSize = header.bfOffBits + imageBytes;
    info.bmiHeader.biSizeImage = imageBytes;

    bool written = false;
    if (auto* file = std::fopen (path, "wb"); file != nullptr && copied)
    {
        written = std::fwrite (&header, sizeof (header), 1, file) == 1 &&
                  std::fwrite (&info.bmiHeader, sizeof (BITMAPINFOHEADER), 1, file) == 1 &&
                  std::fwrite (bits, imageBytes, 1, file) == 1;
        written = std::fclose (file) == 0 && written;
    }

    SelectObject (memoryDc, previous);
    DeleteObject (bitmap);
    DeleteDC (memoryDc);
    ReleaseDC (window, windowDc);
    return written;
}

// The host's frame: it resizes the window the view sits in, as asked, and
// remembers the last size.
class ProbeFrame final : public IPlugFrame
{
public:
    explicit ProbeFrame (HWND hostWindow) : window (hostWindow) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown_iid) || FUnknownPrivate::iidEqual (iid, IPlugFrame_iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef () override { return 1; }
    uint32 PLUGIN_API release () override { return 1; }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr)
            return kInvalidArgument;
        lastWidth = newSize->right - newSize->left;
        lastHeight = newSize->bottom - newSize->top;
        SetWindowPos (window, nullptr, 0, 0, lastWidth, lastHeight, SWP_NOMOVE | SWP_NOZORDER);
        return view->onSize (newSize);
    }

    int lastWidth = 0, lastHeight = 0;

private:
    HWND window;
};

// Mouse and keys as window messages to the plug-in's own window.
void rightClick (HWND plugin, int x, int y)
{
    PostMessageW (plugin, WM_MOUSEMOVE, 0, MAKELPARAM (x, y));
    PostMessageW (plugin, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM (x, y));
    PostMessageW (plugin, WM_RBUTTONUP, 0, MAKELPARAM (x, y));
    pumpMessages (400);
}

void key (HWND plugin, WPARAM virtualKey, int times = 1)
{
    for (int i = 0; i < times; ++i)
    {
        PostMessageW (plugin, WM_KEYDOWN, virtualKey, 1);
        PostMessageW (plugin, WM_KEYUP, virtualKey, static_cast<LPARAM> (0xC0000001u));
        pumpMessages (80);
    }
}

void typeText (HWND plugin, const wchar_t* text)
{
    for (const auto* c = text; *c != 0; ++c)
    {
        PostMessageW (plugin, WM_CHAR, static_cast<WPARAM> (*c), 1);
        pumpMessages (40);
    }
}

Vst::ParamID parameterTitled (Vst::IEditController& controller, const char16_t* title)
{
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        controller.getParameterInfo (i, info);
        if (std::u16string (reinterpret_cast<const char16_t*> (info.title)) == title)
            return info.id;
    }
    return Vst::kNoParamId;
}

// The editor's menus: the rate knob's menu, "Enter value…", 2.5 typed; the
// editor's menu, "Zoom", 150 %; the editor's menu, "Save preset…", a name.
void workTheMenus (HWND hostWindow, IPlugView& view, Vst::IEditController& controller, ProbeFrame& frame)
{
    auto* plugin = GetWindow (hostWindow, GW_CHILD);
    std::printf ("Menus.PluginWindow=%d\n", plugin != nullptr ? 1 : 0);
    if (plugin == nullptr)
        return;

    const auto rate = parameterTitled (controller, u"Rate");
    rightClick (plugin, 490, 356);
    key (plugin, VK_DOWN);
    key (plugin, VK_RETURN);
    pumpMessages (300);
    typeText (plugin, L"2.5");
    key (plugin, VK_RETURN);
    pumpMessages (300);
    std::printf ("Menus.TypedRate=%.4f\n", controller.getParamNormalized (rate));

    // The editor's menu where no control is: Zoom is its ninth item, 75 % the first in it.
    auto chooseZoom = [plugin] (int stepsAbove75)
    {
        rightClick (plugin, 300, 20);
        key (plugin, VK_DOWN, 9);
        key (plugin, VK_RIGHT);
        key (plugin, VK_DOWN, stepsAbove75);
        key (plugin, VK_RETURN);
        pumpMessages (600);
    };
    chooseZoom (3); // 150 %
    ViewRect zoomed{};
    view.getSize (&zoomed);
    std::printf ("Menus.Resized=%dx%d\nMenus.Zoomed=%dx%d\n", frame.lastWidth, frame.lastHeight,
                 zoomed.right - zoomed.left, zoomed.bottom - zoomed.top);

    // Back to 100 % (the zoom is remembered for every editor), then a preset saved by name.
    chooseZoom (1);

    rightClick (plugin, 300, 20);
    key (plugin, VK_DOWN, 4);
    key (plugin, VK_RETURN);
    pumpMessages (300);
    typeText (plugin, L"Probe Preset");
    key (plugin, VK_RETURN);
    pumpMessages (300);

    wchar_t documents[MAX_PATH] = {};
    SHGetFolderPathW (nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents);
    std::wstring preset (documents);
    preset += L"\\VST3 Presets\\Tamrow Audio\\Ostrel Veruri\\Probe Preset.vstpreset";
    const auto attributes = GetFileAttributesW (preset.c_str());
    std::printf ("Menus.PresetSaved=%d\n", attributes != INVALID_FILE_ATTRIBUTES ? 1 : 0);
}

// Component and controller created, initialised and connected as a host
// does it; then the editor view attached to a new top-level window.
int openEditor (IPluginFactory& factory, const char* bmpPath)
{
    PClassInfo processorClass{}, controllerClass{};
    factory.getClassInfo (0, &processorClass);
    factory.getClassInfo (1, &controllerClass);

    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;

    if (factory.createInstance (processorClass.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component)) !=
            kResultOk ||
        factory.createInstance (controllerClass.cid, Vst::IEditController::iid,
                                reinterpret_cast<void**> (&controller)) != kResultOk ||
        component->initialize (nullptr) != kResultOk || controller->initialize (nullptr) != kResultOk)
    {
        std::fprintf (stderr, "cannot create the component and controller\n");
        return 1;
    }

    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint));
    controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint));

    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
    }

    auto* view = controller->createView (Vst::ViewType::kEditor);

    if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeHWND) != kResultTrue)
    {
        std::fprintf (stderr, "no HWND editor view\n");
        return 1;
    }

    ViewRect size{};
    view->getSize (&size);
    const int width = size.right - size.left;
    const int height = size.bottom - size.top;

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW (nullptr);
    windowClass.lpszClassName = L"OstrelProbeHost";
    RegisterClassW (&windowClass);
    auto* window = CreateWindowExW (0, windowClass.lpszClassName, L"Ostrel Veruri", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                    height, nullptr, nullptr, windowClass.hInstance, nullptr);

    ProbeFrame frame (window);
    view->setFrame (&frame);
    const auto attached = view->attached (window, kPlatformTypeHWND);
    std::printf ("Editor.Attached=%d\nEditor.Width=%d\nEditor.Height=%d\n", attached == kResultOk ? 1 : 0, width,
                 height);
    pumpMessages (3000);
    RedrawWindow (window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pumpMessages (500);
    std::printf ("Editor.Saved=%d\n", saveWindowAsBmp (window, width, height, bmpPath) ? 1 : 0);

    // The content scales a host sets on high-resolution displays, and the
    // size the view reports at each.
    IPlugViewContentScaleSupport* scaling = nullptr;
    if (view->queryInterface (IPlugViewContentScaleSupport_iid, reinterpret_cast<void**> (&scaling)) == kResultOk &&
        scaling != nullptr)
    {
        for (const auto scale : { 1.25f, 1.5f, 2.0f, 1.2f, 1.0f })
        {
            scaling->setContentScaleFactor (scale);
            pumpMessages (200);
            ViewRect scaled{};
            view->getSize (&scaled);
            std::printf ("Editor.Scaled.%d=%dx%d\n", static_cast<int> (scale * 100.0f + 0.5f),
                         scaled.right - scaled.left, scaled.bottom - scaled.top);
        }
        scaling->release();
    }

    workTheMenus (window, *view, *controller, frame);

    view->removed();
    view->setFrame (nullptr);
    view->release();
    DestroyWindow (window);

    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
        componentPoint->release();
        controllerPoint->release();
    }

    controller->terminate();
    component->terminate();
    controller->release();
    component->release();
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    const bool withEditor = argc == 4 && std::strcmp (argv[2], "--editor") == 0;

    if (argc != 2 && ! withEditor)
    {
        std::fprintf (stderr, "usage: ostrel-vst3-probe MODULE [--editor OUT.bmp]\n");
        return 2;
    }

    auto* module = LoadLibraryW (widen (argv[1]).c_str());

    if (module == nullptr)
    {
        std::fprintf (stderr, "cannot load %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }

    auto initDll = reinterpret_cast<InitDllFunction> (reinterpret_cast<void*> (GetProcAddress (module, "InitDll")));
    auto exitDll = reinterpret_cast<InitDllFunction> (reinterpret_cast<void*> (GetProcAddress (module, "ExitDll")));
    auto getFactory =
        reinterpret_cast<GetFactoryFunction> (reinterpret_cast<void*> (GetProcAddress (module, "GetPluginFactory")));

    if (initDll == nullptr || exitDll == nullptr || getFactory == nullptr)
    {
        std::fprintf (stderr, "missing export\n");
        return 1;
    }

    std::printf ("InitDll=%d\n", initDll() ? 1 : 0);

    auto* factory = getFactory();
    auto* second = getFactory();

    if (factory == nullptr || second == nullptr)
    {
        std::fprintf (stderr, "GetPluginFactory returned null\n");
        return 1;
    }

    std::printf ("FactoryPerCall=%d\n", factory != second ? 1 : 0);
    second->release();

    PFactoryInfo info{};
    std::printf ("getFactoryInfo=%d\n", static_cast<int> (factory->getFactoryInfo (&info)));
    std::printf ("Vendor=%s\nUrl=%s\nEmail=%s\nFlags=0x%X\n", info.vendor, info.url, info.email,
                 static_cast<unsigned> (info.flags));

    IPluginFactory2* factory2 = nullptr;
    factory->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&factory2));

    const auto classes = factory->countClasses();
    std::printf ("Classes=%d\n", static_cast<int> (classes));

    for (int32 i = 0; i < classes; ++i)
    {
        PClassInfo basic{};
        factory->getClassInfo (i, &basic);
        std::printf ("Class%d.Id=%s\nClass%d.Cardinality=0x%X\nClass%d.Category=%s\nClass%d.Name=%s\n",
                     static_cast<int> (i), hexBytes (basic.cid).c_str(), static_cast<int> (i),
                     static_cast<unsigned> (basic.cardinality), static_cast<int> (i), basic.category,
                     static_cast<int> (i), basic.name);

        PClassInfo2 extended{};

        if (factory2 != nullptr && factory2->getClassInfo2 (i, &extended) == kResultOk)
            std::printf ("Class%d.Flags=0x%X\nClass%d.SubCategories=%s\nClass%d.Vendor=%s\n"
                         "Class%d.Version=%s\nClass%d.SdkVersion=%s\n",
                         static_cast<int> (i), static_cast<unsigned> (extended.classFlags), static_cast<int> (i),
                         extended.subCategories, static_cast<int> (i), extended.vendor, static_cast<int> (i),
                         extended.version, static_cast<int> (i), extended.sdkVersion);
    }

    if (factory2 != nullptr)
        factory2->release();

    if (withEditor && openEditor (*factory, argv[3]) != 0)
        return 1;

    factory->release();
    std::printf ("ExitDll=%d\n", exitDll() ? 1 : 0);
    FreeLibrary (module);
    return 0;
}
