// The LV2 plug-in's editor as an LV2 host shows it: the UI instantiated with
// a parent X window, the host's ui:resize and instance access, idled by the
// host, driven by real key events through the X server. A zoom chosen in the
// editor's menu must reach the host as a resize request of the zoomed size.
#include "Lv2Host.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include "common/XTestInput.h"

#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// The framework's X11 layer sets window properties a bare X server may not
// know; like a host, the test carries on past such errors.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

class Lv2UiHost
{
public:
    explicit Lv2UiHost (Lv2Host& pluginHost) : plugin (pluginHost)
    {
        XInitThreads();
        XSetErrorHandler (ignoreXError);
        display = XOpenDisplay (nullptr);
        if (display == nullptr || ! plugin.ready())
            return;
        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 996, 570, 0, 0, 0);
        XMapWindow (display, parent);
        XSync (display, False);

        auto entry =
            reinterpret_cast<const LV2UI_Descriptor* (*) (uint32_t)> (dlsym (plugin.library(), "lv2ui_descriptor"));
        descriptor = entry != nullptr ? entry (0) : nullptr;
        if (descriptor == nullptr)
            return;

        const LV2_Feature* features[] = { plugin.mapFeature(), &parentFeature, &resizeFeature,
                                          &instanceFeature,    &idleFeature,   nullptr };
        instanceFeature.data = plugin.pluginHandle();
        parentFeature.data = reinterpret_cast<void*> (parent);
        ui = descriptor->instantiate (descriptor, "urn:tamrow-audio:ostrel-veruri", OSTREL_LV2_BUNDLE,
                                      &Lv2UiHost::write, this, &widget, features);
        if (ui != nullptr)
            idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
    }

    ~Lv2UiHost()
    {
        if (ui != nullptr)
            descriptor->cleanup (ui);
        if (display != nullptr)
        {
            XDestroyWindow (display, parent);
            XCloseDisplay (display);
        }
    }

    bool ready () const { return ui != nullptr && idle != nullptr; }

    // The host's idle calls, for this long.
    void runFor (std::chrono::milliseconds span)
    {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end)
        {
            idle->idle (ui);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    void press (KeySym symbol, bool shift = false)
    {
        fakeKeyPress (display, symbol, shift);
        runFor (std::chrono::milliseconds (120));
    }

    // A click in the editor's header, then the keyboard for its window.
    // The host's idle calls until the condition holds, for at most ten
    // seconds: a loaded machine maps and focuses windows late.
    bool runUntil (const std::function<bool()>& condition)
    {
        for (int turn = 0; turn < 500 && ! condition(); ++turn)
            runFor (std::chrono::milliseconds (20));
        return condition();
    }

    // The editor's window on the screen, then a click in its header and the
    // keyboard for it.
    bool focusEditor ()
    {
        const auto window = reinterpret_cast<Window> (widget);
        const auto shown = runUntil ([&]
                                     {
                                         XWindowAttributes attributes{};
                                         return XGetWindowAttributes (display, window, &attributes) != 0
                                                && attributes.map_state == IsViewable;
                                     });
        fakeClickAndFocus (display, window, 300, 20);
        const auto focused = runUntil ([&]
                                       {
                                           Window focus = 0;
                                           int revert = 0;
                                           XGetInputFocus (display, &focus, &revert);
                                           return focus == window;
                                       });
        runFor (std::chrono::milliseconds (200));
        return shown && focused;
    }

    std::vector<std::pair<int, int>> requestedSizes;

private:
    static void write (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}

    static int resize (LV2UI_Feature_Handle self, int width, int height)
    {
        static_cast<Lv2UiHost*> (self)->requestedSizes.emplace_back (width, height);
        return 0;
    }

    Lv2Host& plugin;
    Display* display = nullptr;
    Window parent = 0;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    LV2UI_Resize resizeData{ this, &Lv2UiHost::resize };
    LV2_Feature parentFeature{ LV2_UI__parent, nullptr };
    LV2_Feature resizeFeature{ LV2_UI__resize, &resizeData };
    LV2_Feature instanceFeature{ LV2_INSTANCE_ACCESS_URI, nullptr };
    LV2_Feature idleFeature{ LV2_UI__idleInterface, nullptr };
};
} // namespace

TEST (Lv2Ui, aZoomChosenInTheEditorReachesTheHostAsAResize)
{
    Lv2Host plugin;
    ASSERT_TRUE (plugin.ready());
    Lv2UiHost host (plugin);
    ASSERT_TRUE (host.ready());
    host.runFor (std::chrono::milliseconds (300));
    ASSERT_FALSE (host.requestedSizes.empty());
    EXPECT_EQ (host.requestedSizes.back(), std::make_pair (996, 570));

    // The editor's menu from the keyboard: Zoom is its ninth item, 125 % the third in it.
    ASSERT_TRUE (host.focusEditor());
    host.press (XK_F10, true);
    for (int i = 0; i < 9; ++i)
        host.press (XK_Down);
    host.press (XK_Right);
    host.press (XK_Down);
    host.press (XK_Down);
    host.press (XK_Return);
    host.runUntil ([&] { return host.requestedSizes.back() == std::make_pair (1245, 713); });
    EXPECT_EQ (host.requestedSizes.back(), std::make_pair (1245, 713));
}
