// The CLAP module in a host's window and on a host's loop, as Linux hosts
// run it: the host watches the descriptors the plug-in registers and calls
// it back on its main thread, or polls it with a timer; the editor is
// embedded in a window of the host's, and the user's clicks reach the host
// as gestures. Runs under a virtual X display.
#include "ClapHost.h"

#include "clap/abi/PresetDiscovery.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

namespace
{
using namespace clap;
using Clock = std::chrono::steady_clock;

// The editor's own size at 100 %.
constexpr std::uint32_t editorWidth = 996, editorHeight = 570;
// The centre of the Bloom On switch in the editor's layout: a click there
// toggles one parameter, as one gesture.
constexpr int bloomOnX = 900, bloomOnY = 438;

// A Linux host's main loop, with the extensions a test chooses: the
// descriptors and timers the plug-in registers, its thread-check answers,
// its parameter and window requests, and the output events it is given.
class LoopHost
{
public:
    // Chooses which of the two loop extensions the host admits to. Tests fill it by position, so
    // the order counts: { true, false } is a host that watches descriptors but has no timers.
    struct Offer
    {
        bool fds, timers;
    };

    LoopHost() : LoopHost (Offer{ true, true }) {}

    explicit LoopHost (Offer offerIn) : offer (offerIn)
    {
        // The table entered here holds pointers into this very object, and so does `owner`. A
        // LoopHost therefore has to stay where it was built and outlive the instance that uses it,
        // which is why tests declare the host before its instance.
        base.owner = this;
        if (offer.fds)
            base.extensions[CLAP_EXT_POSIX_FD_SUPPORT] = &fdSupport;
        if (offer.timers)
            base.extensions[CLAP_EXT_TIMER_SUPPORT] = &timerSupport;
        base.extensions[CLAP_EXT_THREAD_CHECK] = &threadCheck;
        base.extensions[CLAP_EXT_PARAMS] = &params;
        base.extensions[CLAP_EXT_GUI] = &gui;
        base.extensions[CLAP_EXT_CONTEXT_MENU] = &contextMenu;
    }

    // Goes from the C struct to its ClapTestHost through host_data, then to the LoopHost through
    // the owner set in the constructor. Neither cast is checked, so it is valid only for hosts
    // built by this class.
    static LoopHost& of (const clap_host_t* host)
    {
        return *static_cast<LoopHost*> (static_cast<ClapTestHost*> (host->host_data)->owner);
    }

    // Runs the loop on this thread for `span`, or until `done`: the
    // plug-in's descriptors that are ready, then its timers that are due.
    bool run (const clap_plugin_t* plugin, std::chrono::milliseconds span, const std::function<bool()>& done = {})
    {
        // Neither callback table is checked for null here. Each is used only once the plug-in has
        // registered a descriptor or a timer, so a plug-in that registered nothing gets no calls.
        const auto* fdCallback = static_cast<const clap_plugin_posix_fd_support_t*> (
            plugin->get_extension (plugin, CLAP_EXT_POSIX_FD_SUPPORT));
        const auto* timerCallback =
            static_cast<const clap_plugin_timer_support_t*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));
        const auto end = Clock::now() + span;
        // The condition is tested before the wait, so a run whose condition already holds returns
        // true without a single callback. The time limit is looked at only between rounds, so a
        // slow callback can stretch the span.
        while (Clock::now() < end)
        {
            if (done && done())
                return true;
            // Polls a copy of the set, because a callback may register or unregister descriptors
            // while the results are being walked. The wait is at most 5 ms; with no descriptors at
            // all poll merely sleeps that long, which keeps a timers-only host from spinning.
            std::vector<pollfd> watched;
            for (const auto fd : fds)
                watched.push_back ({ fd, POLLIN, 0 });
            ::poll (watched.data(), (nfds_t) watched.size(), 5);
            // An error or hang-up is passed on as a read too, so the plug-in gets to notice it.
            // The lookup in `fds` skips a descriptor that an earlier callback of the same round
            // has unregistered.
            for (const auto& w : watched)
                if ((w.revents & (POLLIN | POLLERR | POLLHUP)) != 0 && fds.count (w.fd) > 0)
                    fdCallback->on_fd (plugin, w.fd, CLAP_POSIX_FD_READ);
            for (auto& [id, timer] : timers)
                if (Clock::now() >= timer.due)
                {
                    // The next due time is set before the call and counted from now, not from the
                    // missed time, so a late round causes no burst. A 20 ms timer due at 20 but
                    // served at 35 is next due at 55.
                    timer.due = Clock::now() + std::chrono::milliseconds (timer.period);
                    timerCallback->on_timer (plugin, id);
                }
        }
        // Asks once more after the time is up, so a condition met by the last round still counts.
        // Without a condition the result is false, and callers that only want time to pass ignore
        // it.
        return done && done();
    }

    // The period is in milliseconds, as the plug-in gave it; `due` is the earliest moment of the
    // next call.
    struct Timer
    {
        std::uint32_t period;
        Clock::time_point due;
    };

    Offer offer;
    ClapTestHost base;
    std::set<int> fds;
    std::map<clap_id, Timer> timers;
    int fdsEverRegistered = 0;
    // The answers to the thread-check extension. Tests turn one off to make an ordinary call look
    // as if it came from the wrong thread, with no second thread involved.
    bool claimMainThread = true, claimAudioThread = true;
    int flushRequests = 0, processRequests = 0;
    // Each size the plug-in asked for, in order. A request is accepted but not acted on: the
    // host's window keeps its size and set_size is not called in return.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resizeRequests;
    std::vector<clap_context_menu_target_t> menusAskedFor;

private:
    // The functions stand in the order the C struct wants: register, modify, unregister.
    // Registering a descriptor a second time fails because the set already has it, and
    // unregistering an unknown one fails because nothing is erased.
    clap_host_posix_fd_support_t fdSupport{
        [] (const clap_host_t* h, int fd, std::uint32_t)
        {
            auto& self = of (h);
            ++self.fdsEverRegistered;
            return self.fds.insert (fd).second;
        },
        [] (const clap_host_t*, int, std::uint32_t) { return true; },
        [] (const clap_host_t* h, int fd) { return of (h).fds.erase (fd) == 1; },
    };
    clap_host_timer_support_t timerSupport{
        [] (const clap_host_t* h, std::uint32_t period, clap_id* id)
        {
            // Ids start at 100, so a plug-in that mixes up its timer id with zero or a plain index
            // is given an id that does not match.
            auto& self = of (h);
            *id = (clap_id) self.timers.size() + 100;
            // Due at once, so the first round of the loop already calls the timer instead of
            // waiting one period.
            self.timers[*id] = { period, Clock::now() };
            return true;
        },
        [] (const clap_host_t* h, clap_id id) { return of (h).timers.erase (id) == 1; },
    };
    clap_host_thread_check_t threadCheck{
        [] (const clap_host_t* h) { return of (h).claimMainThread; },
        [] (const clap_host_t* h) { return of (h).claimAudioThread; },
    };
    // Rescan and clear are ignored. Only a flush request leaves a trace, as the tests judge by it
    // whether the plug-in has woken the host for an edit.
    clap_host_params_t params{
        [] (const clap_host_t*, std::uint32_t) {},
        [] (const clap_host_t*, clap_id, std::uint32_t) {},
        [] (const clap_host_t* h) { ++of (h).flushRequests; },
    };
    // In order: populate, perform, can_popup, popup. The host adds one item of its own to the
    // plug-in's menu but says that it cannot show a menu itself, so displaying it stays with the
    // plug-in.
    clap_host_context_menu_t contextMenu{
        [] (const clap_host_t* h, const clap_context_menu_target_t* target, const clap_context_menu_builder_t* b)
        {
            // Copies the target, since the pointer belongs to the caller; the test reads kind and
            // id after this call has returned.
            of (h).menusAskedFor.push_back (*target);
            const clap_context_menu_entry_t entry{ "Show automation", true, 1 };
            return b->add_item (b, 0, &entry);
        },
        [] (const clap_host_t*, const clap_context_menu_target_t*, clap_id) { return true; },
        [] (const clap_host_t*) { return false; },
        [] (const clap_host_t*, const clap_context_menu_target_t*, std::int32_t, std::int32_t, std::int32_t)
        { return false; },
    };
    clap_host_gui_t gui{
        [] (const clap_host_t*) {},
        [] (const clap_host_t* h, std::uint32_t w, std::uint32_t height)
        {
            of (h).resizeRequests.emplace_back (w, height);
            return true;
        },
        [] (const clap_host_t*) { return true; },
        [] (const clap_host_t*) { return true; },
        [] (const clap_host_t*, bool) {},
    };
};

// An output event list that keeps what the plug-in hands it.
struct CapturedEvents
{
    struct Event
    {
        std::uint16_t type;
        clap_id id;
        double value;
    };

    // The list's context is this object's address, so the object must not be copied or moved while
    // a plug-in may push into it.
    CapturedEvents()
    {
        list.ctx = this;
        list.try_push = [] (const clap_output_events_t* l, const clap_event_header_t* e)
        {
            auto& self = *static_cast<CapturedEvents*> (l->ctx);
            // Events are told apart by the header's type, and the header is the first member of
            // each event struct, which is what makes the casts work. Whatever is not a value is
            // read as a gesture, so the list suits output made of those two kinds; a gesture is
            // kept with the value 0.
            if (e->type == CLAP_EVENT_PARAM_VALUE)
            {
                const auto& v = reinterpret_cast<const clap_event_param_value_t&> (*e);
                self.events.push_back ({ e->type, v.param_id, v.value });
            }
            else
            {
                const auto& g = reinterpret_cast<const clap_event_param_gesture_t&> (*e);
                self.events.push_back ({ e->type, g.param_id, 0.0 });
            }
            return true;
        };
    }

    clap_output_events_t list{};
    std::vector<Event> events;
};

// A top-level window of the host's, at the screen's corner.
class HostWindow
{
public:
    HostWindow()
    {
        // As GUI toolkits do for their hosts: an X error is reported, not the
        // end of the process (the framework asks for atoms a server without a
        // window manager has not made, which is harmless).
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        // A null name means the display from the environment. If none can be opened the window
        // stays 0 and the object is still complete: SetUp reports it, and the destructor has
        // nothing to close.
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        // Placed at 0, 0 so that window coordinates equal the screen coordinates the fake pointer
        // uses. It has room for the editor at scale 2, which is 1992 x 1140, and its black
        // background is what paintedPixels compares against.
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 2200, 1300, 0, 0, 0);
        XMapWindow (display, window);
        // Waits until the server knows the window. The plug-in reaches it by its id through a
        // connection of its own, where requests still buffered here would not be visible.
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    // How many of the area's pixels differ from the window's black.
    int paintedPixels (int width, int height) const
    {
        // Reads the host's window, which includes what an embedded child shows on top of it. An
        // image that cannot be fetched counts as unpainted rather than as a failure, so a waiting
        // loop simply tries again.
        XSync (display, False);
        auto* image = XGetImage (display, window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        int painted = 0;
        // Looks at each fourth pixel both ways, so the result is a number of samples, not of
        // pixels. The editor at 100 % gives 249 x 143 = 35607 samples at most. The mask leaves out
        // the top byte, which holds no colour.
        for (int y = 0; y < height; y += 4)
            for (int x = 0; x < width; x += 4)
                painted += (XGetPixel (image, x, y) & 0xffffff) != 0 ? 1 : 0;
        XDestroyImage (image);
        return painted;
    }

    void click (int x, int y, unsigned button = 1) const
    {
        // The pointer has to arrive before the button goes down, hence a sync after each step.
        // This only puts events on the server: the plug-in sees them when the host's loop runs
        // next, so a click is always followed by a run.
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XSync (display, False);
        XTestFakeButtonEvent (display, button, True, CurrentTime);
        XSync (display, False);
        XTestFakeButtonEvent (display, button, False, CurrentTime);
        XSync (display, False);
    }

    void press (KeySym key) const
    {
        // The fake key needs the code of the current keyboard layout, so the symbol is translated
        // first. The key goes to whichever window has the focus, which a click must have brought
        // about beforehand.
        const auto code = XKeysymToKeycode (display, key);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        XSync (display, False);
    }

    // The size of the window the plug-in put into ours, if it did.
    std::pair<std::uint32_t, std::uint32_t> embeddedSize () const
    {
        // Asks the server rather than the plug-in, so the answer can be held against get_size.
        // Only the first child is measured, as one editor at a time is embedded. Without a child,
        // or if its attributes cannot be read, the size is 0 x 0.
        XSync (display, False);
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::pair<std::uint32_t, std::uint32_t> size{ 0, 0 };
        if (XQueryTree (display, window, &root, &parent, &children, &count) != 0 && count > 0)
        {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes (display, children[0], &attributes) != 0)
                size = { (std::uint32_t) attributes.width, (std::uint32_t) attributes.height };
        }
        // The list belongs to Xlib's allocator and is null when the window has no children.
        if (children != nullptr)
            XFree (children);
        return size;
    }

    Display* display = nullptr;
    Window window = 0;
};

const clap_plugin_gui_t& guiOf (const ClapInstance& instance)
{
    const auto* gui = instance.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    EXPECT_NE (gui, nullptr);
    return *gui;
}

// Walks the plug-in's parameters and compares the shown name, so that tests need no fixed ids. An
// index whose info is refused is skipped. If nothing matches, the test is marked as failed but
// goes on with the invalid id.
clap_id parameterIdNamed (const ClapInstance& instance, const char* name)
{
    const auto* params = instance.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    for (std::uint32_t i = 0; i < params->count (instance.plugin); ++i)
    {
        clap_param_info_t info{};
        if (params->get_info (instance.plugin, i, &info) && std::strcmp (info.name, name) == 0)
            return info.id;
    }
    ADD_FAILURE() << "no parameter named " << name;
    return CLAP_INVALID_ID;
}

double valueOf (const ClapInstance& instance, clap_id id)
{
    // The -1 remains if the plug-in refuses the id and writes nothing.
    double value = -1.0;
    instance.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS)->get_value (instance.plugin, id, &value);
    return value;
}

// The editor at the given scale embedded in `window`, shown.
bool openEditor (const ClapInstance& instance, const HostWindow& window, double scale = 1.0)
{
    // Create comes first, then the scale, the parent and show, so the editor has its final size
    // before it gets a window. The first refusal ends the sequence with false. A scale of 1 is not
    // sent, which also covers hosts that never mention one.
    const auto& gui = guiOf (instance);
    if (! gui.create (instance.plugin, CLAP_WINDOW_API_X11, false))
        return false;
    if (scale != 1.0 && ! gui.set_scale (instance.plugin, scale))
        return false;
    clap_window_t parent{};
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = window.window;
    return gui.set_parent (instance.plugin, &parent) && gui.show (instance.plugin);
}

class ClapWindow : public ::testing::Test
{
protected:
    void SetUp () override
    {
        // A failed assertion here keeps the test body from running, so the tests can use the
        // module and the display without checking them again.
        ASSERT_TRUE (module.initialised);
        ASSERT_NE (window.display, nullptr) << "no X display";
        // The editor's remembered zoom lives under the configuration folder.
        config = std::filesystem::temp_directory_path() / ("ostrel-clap-window-" + std::to_string (::getpid()));
        // The process id in the name keeps test programs that run side by side apart, and emptying
        // the folder first removes what an earlier process with the same id may have left. The
        // variable must be set before an editor reads its settings.
        std::filesystem::remove_all (config);
        std::filesystem::create_directories (config);
        ::setenv ("XDG_CONFIG_HOME", config.c_str(), 1);
    }

    void TearDown () override { std::filesystem::remove_all (config); }

    // Has to run before the editor is opened, as the zoom is read from the file. The number is
    // given as text, such as 1.25 for 125 %. The stream is a temporary, so the file is written and
    // closed when the statement ends.
    void rememberZoom (const char* zoom) const
    {
        std::filesystem::create_directories (config / "Tamrow Audio");
        std::ofstream (config / "Tamrow Audio" / "Editor.settings")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"zoom\" val=\"" << zoom
            << "\"/>\n</PROPERTIES>\n";
    }

    // Runs the host's loop until the editor has drawn itself into the window.
    bool paintedOnTheLoop (LoopHost& host, const ClapInstance& instance)
    {
        // The bar is low on purpose: 1000 of at most 35607 samples shows that a first paint has
        // happened, which is enough before a click. The area is that of the editor at 100 %, so it
        // serves tests that open it unscaled.
        return host.run (instance.plugin, std::chrono::seconds (10),
                         [&] { return window.paintedPixels ((int) editorWidth, (int) editorHeight) > 1000; });
    }

    // Members go in reverse order, so the window closes before the module. Instances live inside
    // the test bodies and are gone before either.
    ClapModule module;
    HostWindow window;
    std::filesystem::path config;
};

TEST_F (ClapWindow, theFrameworksLoopRunsOnTheHostsDescriptorsOrItsTimer)
{
    struct Case
    {
        const char* name;
        LoopHost::Offer offer;
        bool expectFds, expectTimer;
    };
    // When the host offers both, the plug-in is expected to take the descriptors and leave the
    // timer alone; the timer is the fallback for a host that has nothing else.
    for (const auto& c : { Case{ "descriptors and timers", { true, true }, true, false },
                           Case{ "descriptors only", { true, false }, true, false },
                           Case{ "timers only", { false, true }, false, true } })
    {
        SCOPED_TRACE (c.name);
        LoopHost host (c.offer);
        ClapInstance instance (module, host.base);
        ASSERT_TRUE (instance.plugin->init (instance.plugin));

        // Registered at init, before any window: the framework's messages
        // need the loop as much as its windows do.
        EXPECT_EQ (! host.fds.empty(), c.expectFds);
        EXPECT_EQ (! host.timers.empty(), c.expectTimer);
        // At 20 ms or less the framework's queue is looked at 50 times a second or more, which a
        // polled editor needs to feel responsive.
        if (c.expectTimer)
            EXPECT_LE (host.timers.begin()->second.period, 20u);

        ASSERT_TRUE (openEditor (instance, window));
        // Nothing is drawn until the host's loop runs the framework's.
        const auto area = [&] { return window.paintedPixels ((int) editorWidth, (int) editorHeight); };
        // More than half of the samples must be painted: 996 x 570 / 16 is 35482 samples, half of
        // it 17741. A stray line or a bare frame would not reach that.
        EXPECT_TRUE (host.run (instance.plugin, std::chrono::seconds (10),
                               [&] { return area() > (int) (editorWidth * editorHeight / 16 / 2); }))
            << "the editor was not painted";

        // The editor goes before the plug-in. The plug-in is destroyed by hand, while the host is
        // still there to be inspected, and the pointer is cleared so that the instance does not
        // destroy it again.
        guiOf (instance).destroy (instance.plugin);
        instance.plugin->destroy (instance.plugin);
        instance.plugin = nullptr;
        // Everything registered is given back.
        EXPECT_TRUE (host.fds.empty());
        EXPECT_TRUE (host.timers.empty());
    }
}

TEST_F (ClapWindow, anEditorThatTheHostsLoopDoesNotRunStaysUnpainted)
{
    LoopHost host ({ true, false });
    ClapInstance instance (module, host.base);
    ASSERT_TRUE (instance.plugin->init (instance.plugin));
    ASSERT_TRUE (openEditor (instance, window));
    // Half a second passes without a call to run, so no callback reaches the plug-in. Any paint
    // found afterwards would have come from a thread or loop of its own.
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    EXPECT_EQ (window.paintedPixels ((int) editorWidth, (int) editorHeight), 0);
    // The same editor paints as soon as the loop turns.
    EXPECT_TRUE (paintedOnTheLoop (host, instance));
}

TEST_F (ClapWindow, instancesShareOneRegistrationWithTheFirstHostThatCanDriveIt)
{
    LoopHost first, second;
    LoopHost timersOnly ({ false, true });
    // Held by pointers so that the test can end them in an order of its choosing: the middle one
    // first, then the last, then the first.
    auto a = std::make_unique<ClapInstance> (module, timersOnly.base);
    auto b = std::make_unique<ClapInstance> (module, first.base);
    auto c = std::make_unique<ClapInstance> (module, second.base);
    ASSERT_TRUE (a->plugin->init (a->plugin));
    EXPECT_EQ (timersOnly.timers.size(), 1u);

    // A host that watches descriptors takes over from one that only polls.
    ASSERT_TRUE (b->plugin->init (b->plugin));
    EXPECT_TRUE (timersOnly.timers.empty());
    EXPECT_FALSE (first.fds.empty());
    // Kept as a copy, since the host's own set is emptied when the registration moves. Descriptors
    // are plain numbers valid in the whole process, so equal sets later mean that the same ones
    // were handed on.
    const auto registered = first.fds;

    ASSERT_TRUE (c->plugin->init (c->plugin));
    EXPECT_TRUE (second.fds.empty()) << "registered twice";

    // When the instance whose host holds them goes, the next host gets them.
    b.reset();
    EXPECT_TRUE (first.fds.empty());
    EXPECT_EQ (second.fds, registered);
    // With no descriptor host left, the registration falls back to the timer of the first
    // instance, which was given up when b arrived.
    c.reset();
    EXPECT_TRUE (second.fds.empty());
    EXPECT_EQ (timersOnly.timers.size(), 1u);
    a.reset();
    EXPECT_TRUE (timersOnly.timers.empty());
}

TEST_F (ClapWindow, offersAnEmbeddedX11WindowOnlyToHostsWhoseLoopCanServeIt)
{
    LoopHost withLoop;
    ClapInstance instance (module, withLoop.base);
    const auto& gui = guiOf (instance);
    // The extension can be fetched before init, but an editor cannot be made yet.
    EXPECT_FALSE (gui.create (instance.plugin, CLAP_WINDOW_API_X11, false)) << "before init";
    ASSERT_TRUE (instance.plugin->init (instance.plugin));

    EXPECT_TRUE (gui.is_api_supported (instance.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui.is_api_supported (instance.plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui.is_api_supported (instance.plugin, CLAP_WINDOW_API_WIN32, false));
    EXPECT_FALSE (gui.is_api_supported (instance.plugin, "wayland", false));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui.get_preferred_api (instance.plugin, &api, &floating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE (floating);
    // A floating window is refused even though its window system is the right one, and with it the
    // transient parent that only floating windows have.
    EXPECT_FALSE (gui.create (instance.plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui.set_transient (instance.plugin, nullptr));

    ASSERT_TRUE (gui.create (instance.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui.create (instance.plugin, CLAP_WINDOW_API_X11, false)) << "a second editor";
    // The handle is a real X11 window but the struct names another window system, so the refusal
    // must rest on the name and not on the handle.
    clap_window_t foreign{};
    foreign.api = CLAP_WINDOW_API_WIN32;
    foreign.x11 = window.window;
    EXPECT_FALSE (gui.set_parent (instance.plugin, &foreign));
    // Called twice on purpose: the second call finds no editor and has to do nothing.
    gui.destroy (instance.plugin);
    gui.destroy (instance.plugin);

    // A host with neither descriptors nor timers cannot run the editor's
    // loop, so it is offered none; processing still works.
    LoopHost without ({ false, false });
    ClapInstance plain (module, without.base);
    ASSERT_TRUE (plain.plugin->init (plain.plugin));
    const auto& plainGui = guiOf (plain);
    EXPECT_FALSE (plainGui.is_api_supported (plain.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (plainGui.create (plain.plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (plain.plugin->activate (plain.plugin, 48000.0, 1, 256));
    ASSERT_TRUE (plain.plugin->start_processing (plain.plugin));
    // A steady 0.25 goes in, so a zero at sample 100 would mean that no sound gets through without
    // a loop.
    ClapStereoBlock block (256);
    std::fill (block.inL.begin(), block.inL.end(), 0.25f);
    EXPECT_NE (plain.plugin->process (plain.plugin, &block.data), CLAP_PROCESS_ERROR);
    EXPECT_NE (block.outL[100], 0.0f);
}

TEST_F (ClapWindow, theEditorsSizeFollowsTheHostsScaleAndTheUsersZoom)
{
    // A null zoom means that no settings file exists. The factor is zoom times scale: 1.5 x 1.5 =
    // 2.25 makes 996 x 570 into 2241 x 1282.5, and the tolerance of one pixel below allows for
    // rounding either way.
    struct Case
    {
        const char* zoom;
        double scale;
        double factor;
    };
    for (const auto& c : { Case{ nullptr, 1.0, 1.0 }, Case{ nullptr, 2.0, 2.0 }, Case{ "1.25", 1.0, 1.25 },
                           Case{ "1.5", 1.5, 2.25 }, Case{ "0.75", 1.0, 0.75 } })
    {
        SCOPED_TRACE (std::string ("zoom ") + (c.zoom != nullptr ? c.zoom : "none") + ", scale " +
                      std::to_string (c.scale));
        // Removes what the case before has stored; otherwise its zoom would carry over into a case
        // that expects none.
        std::filesystem::remove_all (config / "Tamrow Audio");
        if (c.zoom != nullptr)
            rememberZoom (c.zoom);

        LoopHost host;
        ClapInstance instance (module, host.base);
        ASSERT_TRUE (instance.plugin->init (instance.plugin));
        const auto& gui = guiOf (instance);
        ASSERT_TRUE (openEditor (instance, window, c.scale));

        std::uint32_t width = 0, height = 0;
        ASSERT_TRUE (gui.get_size (instance.plugin, &width, &height));
        EXPECT_NEAR (width, editorWidth * c.factor, 1.0);
        EXPECT_NEAR (height, editorHeight * c.factor, 1.0);
        // The host set the scale and asks the size: nothing to request.
        EXPECT_TRUE (host.resizeRequests.empty());

        // A fixed size: the host may only confirm it.
        EXPECT_FALSE (gui.can_resize (instance.plugin));
        // Even ten pixels more are refused, while the exact size is accepted, because hosts may
        // repeat the size they were just told.
        EXPECT_FALSE (gui.set_size (instance.plugin, width + 10, height));
        EXPECT_TRUE (gui.set_size (instance.plugin, width, height));
        // Whatever the host proposes is replaced by the editor's own size, so 300 x 200 comes back
        // as the result of get_size.
        std::uint32_t proposedWidth = 300, proposedHeight = 200;
        ASSERT_TRUE (gui.adjust_size (instance.plugin, &proposedWidth, &proposedHeight));
        EXPECT_EQ (proposedWidth, width);
        EXPECT_EQ (proposedHeight, height);
        // NaN needs its own case: each ordered comparison with it is false, so a test such as
        // "less than or equal to zero" would let it pass.
        EXPECT_FALSE (gui.set_scale (instance.plugin, std::nan ("")));
        EXPECT_FALSE (gui.set_scale (instance.plugin, 0.0));
        gui.destroy (instance.plugin);
    }
}

// What the plug-in tells the host is the size of the window it made, in
// physical pixels, at the host's scale. (The framework leaves a plug-in's
// desktop scale at 1 on Linux, so the host's is the only one.)
TEST_F (ClapWindow, theSizeTheHostIsToldIsTheSizeOfTheWindowItMade)
{
    // One editor, its scale set by the host again while it is shown.
    LoopHost host;
    ClapInstance instance (module, host.base);
    ASSERT_TRUE (instance.plugin->init (instance.plugin));
    ASSERT_TRUE (openEditor (instance, window));
    // The first step repeats the scale the editor already has; the next two change it while the
    // window exists, giving 1494 x 855 and then 1992 x 1140.
    for (const auto scale : { 1.0, 1.5, 2.0 })
    {
        SCOPED_TRACE ("host scale " + std::to_string (scale));
        ASSERT_TRUE (guiOf (instance).set_scale (instance.plugin, scale));
        // Gives the window time to take its new size on the host's loop. There is no condition to
        // wait for, so the whole 300 ms are used and the result is ignored.
        host.run (instance.plugin, std::chrono::milliseconds (300));

        std::uint32_t width = 0, height = 0;
        ASSERT_TRUE (guiOf (instance).get_size (instance.plugin, &width, &height));
        EXPECT_NEAR (width, editorWidth * scale, 1.0);
        EXPECT_NEAR (height, editorHeight * scale, 1.0);
        // Exact, unlike the two checks above: rounding may go either way, but the size reported
        // and the size of the real window have to agree to the pixel.
        EXPECT_EQ (window.embeddedSize(), std::make_pair (width, height));
    }
    guiOf (instance).destroy (instance.plugin);
}

TEST_F (ClapWindow, aClickInTheEditorReachesTheHostAsOneGesture)
{
    // The edit has two ways out, the output events of a process call or those of a flush, and each
    // pass takes one of them with a fresh host and instance.
    for (const bool processing : { false, true })
    {
        SCOPED_TRACE (processing ? "while processing" : "while not processing");
        LoopHost host;
        ClapInstance instance (module, host.base);
        ASSERT_TRUE (instance.plugin->init (instance.plugin));
        const auto id = parameterIdNamed (instance, "Bloom On");
        const auto before = valueOf (instance, id);
        ASSERT_TRUE (openEditor (instance, window));
        ASSERT_TRUE (paintedOnTheLoop (host, instance));

        if (processing)
        {
            ASSERT_TRUE (instance.plugin->activate (instance.plugin, 48000.0, 1, 256));
            ASSERT_TRUE (instance.plugin->start_processing (instance.plugin));
        }
        window.click (bloomOnX, bloomOnY);
        ASSERT_TRUE (
            host.run (instance.plugin, std::chrono::seconds (10), [&] { return valueOf (instance, id) != before; }))
            << "the click did not reach the switch";
        // The value may change before the gesture has ended. These further 200 ms let the rest of
        // the click be handled, so that the end of the gesture is queued before the events are
        // collected.
        host.run (instance.plugin, std::chrono::milliseconds (200));

        CapturedEvents out;
        if (processing)
        {
            // Handed over by the next process call; no flush needed.
            EXPECT_EQ (host.flushRequests, 0);
            ClapStereoBlock block (256);
            block.data.out_events = &out.list;
            EXPECT_NE (instance.plugin->process (instance.plugin, &block.data), CLAP_PROCESS_ERROR);
        }
        else
        {
            // Without process calls the edit would stay in the plug-in, so it has to ask for a
            // flush. The test then makes that call itself; the block of no frames only lends its
            // list of input events.
            EXPECT_GT (host.flushRequests, 0);
            ClapStereoBlock none (0);
            instance.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS)
                ->flush (instance.plugin, &none.events, &out.list);
        }

        // One begin, one value and one end, in this order and for the same parameter, let a host
        // record the click as a single edit.
        ASSERT_EQ (out.events.size(), 3u);
        EXPECT_EQ (out.events[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
        EXPECT_EQ (out.events[1].type, CLAP_EVENT_PARAM_VALUE);
        EXPECT_EQ (out.events[2].type, CLAP_EVENT_PARAM_GESTURE_END);
        for (const auto& event : out.events)
            EXPECT_EQ (event.id, id);
        EXPECT_EQ (out.events[1].value, valueOf (instance, id));
        EXPECT_NE (out.events[1].value, before);

        // Handed over once only.
        CapturedEvents again;
        // The null input list says that the host brings no events and only collects.
        instance.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS)->flush (instance.plugin, nullptr, &again.list);
        EXPECT_TRUE (again.events.empty());

        guiOf (instance).destroy (instance.plugin);
    }
}

TEST_F (ClapWindow, aZoomChosenInTheEditorsMenuAsksTheHostToResize)
{
    // A point of the header where no control is: the editor's own menu.
    constexpr int headerX = 298, headerY = 20;
    LoopHost host;
    ClapInstance instance (module, host.base);
    ASSERT_TRUE (instance.plugin->init (instance.plugin));
    ASSERT_TRUE (openEditor (instance, window));
    ASSERT_TRUE (paintedOnTheLoop (host, instance));
    // Opening the editor must not have asked for a resize already, or the wait below would be over
    // before the menu is used.
    ASSERT_TRUE (host.resizeRequests.empty());

    // Through the menu by keys, as a user may: the ninth item is Zoom, whose
    // first choice is 75 %.
    window.click (headerX, headerY, 3);
    host.run (instance.plugin, std::chrono::milliseconds (300));
    // The first press selects the first item, so nine presses reach the ninth. The loop runs after
    // each one, because the menu has to handle a key before the next arrives.
    for (int item = 0; item < 9; ++item)
    {
        window.press (XK_Down);
        host.run (instance.plugin, std::chrono::milliseconds (40));
    }
    // Opens the submenu, which needs a moment on the loop before Return can pick its first choice.
    window.press (XK_Right);
    host.run (instance.plugin, std::chrono::milliseconds (200));
    window.press (XK_Return);
    ASSERT_TRUE (host.run (instance.plugin, std::chrono::seconds (10), [&] { return ! host.resizeRequests.empty(); }))
        << "no resize was asked for";

    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE (guiOf (instance).get_size (instance.plugin, &width, &height));
    // The size asked for and the size reported have to match, since a host may check one against
    // the other. At 75 % this is 747 x 427.5, rounded to whole pixels.
    EXPECT_EQ (host.resizeRequests.back(), std::make_pair (width, height));
    EXPECT_NEAR (width, editorWidth * 0.75, 1.0);
    EXPECT_NEAR (height, editorHeight * 0.75, 1.0);
    guiOf (instance).destroy (instance.plugin);
}

TEST_F (ClapWindow, anEditWhileItRestsWakesTheHost)
{
    LoopHost host;
    ClapInstance instance (module, host.base);
    ASSERT_TRUE (instance.plugin->init (instance.plugin));
    const auto id = parameterIdNamed (instance, "Bloom On");
    const auto before = valueOf (instance, id);
    ASSERT_TRUE (openEditor (instance, window));
    ASSERT_TRUE (paintedOnTheLoop (host, instance));

    // Silence until the plug-in says the host may let it rest.
    ASSERT_TRUE (instance.plugin->activate (instance.plugin, 48000.0, 1, 512));
    ASSERT_TRUE (instance.plugin->start_processing (instance.plugin));
    ClapStereoBlock silence (512);
    // An effect may ring on after silence begins, so the number of calls is generous: 2000 x 512
    // frames are a little over 21 seconds at 48 kHz. The loop stops at the first call that allows
    // rest.
    bool rests = false;
    for (int call = 0; call < 2000 && ! rests; ++call)
        rests = instance.plugin->process (instance.plugin, &silence.data) == CLAP_PROCESS_CONTINUE_IF_NOT_QUIET;
    ASSERT_TRUE (rests);

    window.click (bloomOnX, bloomOnY);
    ASSERT_TRUE (
        host.run (instance.plugin, std::chrono::seconds (10), [&] { return valueOf (instance, id) != before; }));
    // Processing is switched on here, and still a flush is requested. The click test expects none
    // in that state, as there the next process call comes anyway; a resting plug-in cannot count
    // on one.
    EXPECT_GT (host.flushRequests, 0) << "a resting plug-in's edit waited for sound";

    CapturedEvents out;
    silence.data.out_events = &out.list;
    // Handed over by the call the host makes for it; with nothing left
    // queued it may rest again.
    EXPECT_NE (instance.plugin->process (instance.plugin, &silence.data), CLAP_PROCESS_ERROR);
    // Begin, value and end again, so the second event is the value.
    ASSERT_EQ (out.events.size(), 3u);
    EXPECT_EQ (out.events[1].id, id);
    guiOf (instance).destroy (instance.plugin);
}

TEST_F (ClapWindow, aKnobsMenuAsksTheHostForItsItemsForThatParameter)
{
    // The centre of the Mix knob in the editor's layout.
    constexpr int mixX = 674, mixY = 451;
    LoopHost host;
    ClapInstance instance (module, host.base);
    ASSERT_TRUE (instance.plugin->init (instance.plugin));
    ASSERT_TRUE (openEditor (instance, window));
    ASSERT_TRUE (paintedOnTheLoop (host, instance));
    // The right button opens the control's menu. While it is being put together the plug-in calls
    // the host's populate function, which notes the target.
    window.click (mixX, mixY, 3);
    ASSERT_TRUE (host.run (instance.plugin, std::chrono::seconds (10), [&] { return ! host.menusAskedFor.empty(); }))
        << "the control menu did not ask the host";
    // The host can only offer fitting items, such as automation, if it is told which parameter was
    // clicked, so kind and id both matter.
    EXPECT_EQ (host.menusAskedFor[0].kind, CLAP_CONTEXT_MENU_TARGET_KIND_PARAM);
    EXPECT_EQ (host.menusAskedFor[0].id, parameterIdNamed (instance, "Mix"));
    guiOf (instance).destroy (instance.plugin);
}

TEST_F (ClapWindow, valuesTheHostSetsAreNotReportedBackToIt)
{
    LoopHost host;
    ClapInstance instance (module, host.base);
    ASSERT_TRUE (instance.plugin->init (instance.plugin));
    ASSERT_TRUE (openEditor (instance, window));
    const auto id = parameterIdNamed (instance, "Mix");

    // The -1 in note, port, channel and key means "all of them", which makes this a change of the
    // parameter itself and not of a single note.
    clap_event_param_value_t change{};
    change.header = { sizeof (change), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    change.param_id = id;
    change.note_id = -1;
    change.port_index = change.channel = change.key = -1;
    clap_param_info_t info{};
    const auto* params = instance.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    // Leaves the info of the matching parameter behind for its range. The check after the loop is
    // needed because without a match `info` would hold the last parameter that was read.
    for (std::uint32_t i = 0; i < params->count (instance.plugin); ++i)
        if (params->get_info (instance.plugin, i, &info) && info.id == id)
            break;
    ASSERT_EQ (info.id, id);
    // A point 37 % into the range, so 37 for a range of 0 to 100. The fraction is uneven so that
    // it is unlikely to equal the value already there.
    const auto setByHost = info.min_value + 0.37 * (info.max_value - info.min_value);
    change.value = setByHost;
    // An input list with exactly one event. It holds a pointer to `change`, not a copy, so setting
    // change.value again further down makes the same list deliver the new value.
    struct OneEvent
    {
        clap_input_events_t list{};
        const clap_event_header_t* event;
    } in{ {}, &change.header };
    in.list.ctx = &in;
    in.list.size = [] (const clap_input_events_t*) -> std::uint32_t { return 1; };
    in.list.get = [] (const clap_input_events_t* l, std::uint32_t)
    { return static_cast<const OneEvent*> (l->ctx)->event; };

    // Used for this flush and for the last one of the test, so it gathers whatever the plug-in
    // reports from either.
    CapturedEvents out;
    params->flush (instance.plugin, &in.list, &out.list);
    EXPECT_NEAR (valueOf (instance, id), setByHost, 1e-4);

    // The editor shows it, and the host hears nothing of its own change,
    // nor of a preset it loads.
    host.run (instance.plugin, std::chrono::milliseconds (300));
    const auto* presets = instance.extension<clap_plugin_preset_load_t> (CLAP_EXT_PRESET_LOAD);
    ASSERT_NE (presets, nullptr);
    EXPECT_TRUE (
        presets->from_location (instance.plugin, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Slow Swirl"));
    host.run (instance.plugin, std::chrono::milliseconds (300));

    // Nor of a state it loads: another instance's, with the Mix elsewhere.
    LoopHost otherHost;
    ClapInstance other (module, otherHost.base);
    ASSERT_TRUE (other.plugin->init (other.plugin));
    // Well away from the 37 % set above, so that loading the state really changes the Mix here and
    // could show up as a false edit.
    const auto otherMix = info.min_value + 0.81 * (info.max_value - info.min_value);
    change.value = otherMix;
    other.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS)->flush (other.plugin, &in.list, nullptr);
    // Serves both streams: saving appends to the data, loading reads on from the `read` position,
    // so the state has to be saved in full before it is loaded.
    struct Bytes
    {
        std::vector<char> data;
        size_t read = 0;
    } bytes;
    const clap_ostream_t save{ &bytes,
                               [] (const clap_ostream_t* o, const void* d, std::uint64_t n) -> std::int64_t
                               {
                                   auto& b = *static_cast<Bytes*> (o->ctx);
                                   b.data.insert (b.data.end(), (const char*) d, (const char*) d + n);
                                   return (std::int64_t) n;
                               } };
    const clap_istream_t load{ &bytes,
                               [] (const clap_istream_t* i, void* d, std::uint64_t n) -> std::int64_t
                               {
                                   auto& b = *static_cast<Bytes*> (i->ctx);
                                   // Never hands out more than is left. Once all has been read the
                                   // count is 0, which the stream interface takes as the end.
                                   const auto count = std::min<size_t> ((size_t) n, b.data.size() - b.read);
                                   std::memcpy (d, b.data.data() + b.read, count);
                                   b.read += count;
                                   return (std::int64_t) count;
                               } };
    ASSERT_TRUE (other.extension<clap_plugin_state_t> (CLAP_EXT_STATE)->save (other.plugin, &save));
    ASSERT_TRUE (instance.extension<clap_plugin_state_t> (CLAP_EXT_STATE)->load (instance.plugin, &load));
    EXPECT_NEAR (valueOf (instance, id), otherMix, 1e-4);
    host.run (instance.plugin, std::chrono::milliseconds (300));

    // The last chance for an echo to appear: edits queued by the preset or the state would come
    // out here. The flush count must be zero as well, since a needless request would already
    // disturb the host.
    params->flush (instance.plugin, nullptr, &out.list);
    EXPECT_TRUE (out.events.empty());
    EXPECT_EQ (host.flushRequests, 0);
    guiOf (instance).destroy (instance.plugin);
}

TEST_F (ClapWindow, callsFromTheWrongThreadAreRefused)
{
    LoopHost host;
    ClapInstance instance (module, host.base);
    // The refused init is followed by a good one on the same instance, so a refusal must leave
    // nothing half done behind.
    host.claimMainThread = false;
    EXPECT_FALSE (instance.plugin->init (instance.plugin));
    host.claimMainThread = true;
    ASSERT_TRUE (instance.plugin->init (instance.plugin));

    host.claimMainThread = false;
    EXPECT_FALSE (instance.plugin->activate (instance.plugin, 48000.0, 1, 256));
    EXPECT_FALSE (guiOf (instance).create (instance.plugin, CLAP_WINDOW_API_X11, false));
    host.claimMainThread = true;
    ASSERT_TRUE (instance.plugin->activate (instance.plugin, 48000.0, 1, 256));

    // Starting and processing belong to the audio thread, so it is the other answer that is turned
    // off from here on.
    host.claimAudioThread = false;
    EXPECT_FALSE (instance.plugin->start_processing (instance.plugin));
    host.claimAudioThread = true;
    ASSERT_TRUE (instance.plugin->start_processing (instance.plugin));
    ClapStereoBlock block (256);
    host.claimAudioThread = false;
    // The error applies to this one call. The same block is processed normally as soon as the
    // host's answer is right again.
    EXPECT_EQ (instance.plugin->process (instance.plugin, &block.data), CLAP_PROCESS_ERROR);
    host.claimAudioThread = true;
    EXPECT_NE (instance.plugin->process (instance.plugin, &block.data), CLAP_PROCESS_ERROR);
}
} // namespace
