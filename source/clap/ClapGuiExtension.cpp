/*
 * Turns the host's C calls for the editor window, descriptors and timers into calls on one plug-in
 * instance. A call that needs the instance first resolves it and checks the thread, and on failure
 * answers false or does nothing. Creating, destroying and scaling go to the plug-in itself, while
 * sizing, embedding and showing need the editor object that creation leaves there. Descriptor and
 * timer reports go on to the event loop the instances share.
 */
#include "clap/ClapGuiExtension.h"

#include "clap/ClapPlugin.h"

namespace ostrel_clap
{
using namespace clap;

namespace
{
// The instance, when the call comes on the host's main thread, as every
// call here must.
ClapPlugin* onMainThread (const clap_plugin_t* plugin)
{
    auto* self = ClapPlugin::of (plugin);
    return self != nullptr && self->onMainThread() ? self : nullptr;
}

// Null stands both for a refused call and for an instance with no editor yet, so callers need a
// single test.
ClapGui* guiOf (const clap_plugin_t* plugin)
{
    auto* self = onMainThread (plugin);
    return self != nullptr ? self->gui() : nullptr;
}

bool isApiSupported (const clap_plugin_t* plugin, const char* api, bool floating)
{
    const auto* self = onMainThread (plugin);
    return self != nullptr && self->guiApiSupported (api, floating);
}

bool preferredApi (const clap_plugin_t* plugin, const char** api, bool* floating)
{
    // Both pointers are checked before either is written, so a refused call leaves the host's
    // variables alone.
    if (onMainThread (plugin) == nullptr || api == nullptr || floating == nullptr)
        return false;
    *api = ClapGui::windowApi();
    *floating = false;
    return true;
}

bool create (const clap_plugin_t* plugin, const char* api, bool floating)
{
    auto* self = onMainThread (plugin);
    // An exception must not unwind into the host's C code; false is the answer if the editor's
    // construction throws.
    return self != nullptr && withoutExceptions (false, [&] { return self->createGui (api, floating); });
}

void destroy (const clap_plugin_t* plugin)
{
    if (auto* self = onMainThread (plugin))
        self->destroyGui();
}

bool setScale (const clap_plugin_t* plugin, double scale)
{
    auto* self = onMainThread (plugin);
    return self != nullptr && self->setGuiScale (scale);
}

bool getSize (const clap_plugin_t* plugin, std::uint32_t* width, std::uint32_t* height)
{
    const auto* gui = guiOf (plugin);
    // The order matters: the pointers are tested before the call dereferences them.
    return gui != nullptr && width != nullptr && height != nullptr && gui->size (*width, *height);
}

bool canResize (const clap_plugin_t*)
{
    return false;
}

bool resizeHints (const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints)
{
    // Zeroed hints agree with canResize: neither direction may be resized.
    if (guiOf (plugin) == nullptr || hints == nullptr)
        return false;
    *hints = {};
    return true;
}

bool adjustSize (const clap_plugin_t* plugin, std::uint32_t* width, std::uint32_t* height)
{
    // Whatever the host proposes, the editor's own size.
    return getSize (plugin, width, height);
}

bool setSize (const clap_plugin_t* plugin, std::uint32_t width, std::uint32_t height)
{
    const auto* gui = guiOf (plugin);
    // Nothing is resized here: with an editor of 800 by 600, a request for 800 by 600 succeeds and
    // 801 by 600 fails.
    return gui != nullptr && gui->setSize (width, height);
}

bool setParent (const clap_plugin_t* plugin, const clap_window_t* window)
{
    auto* gui = guiOf (plugin);
    return gui != nullptr && window != nullptr && withoutExceptions (false, [&] { return gui->setParent (*window); });
}

bool setTransient (const clap_plugin_t*, const clap_window_t*)
{
    // Embedded only: there is no window of our own to float.
    return false;
}

void suggestTitle (const clap_plugin_t*, const char*) {}

bool show (const clap_plugin_t* plugin)
{
    auto* gui = guiOf (plugin);
    return gui != nullptr && gui->show();
}

bool hide (const clap_plugin_t* plugin)
{
    auto* gui = guiOf (plugin);
    return gui != nullptr && gui->hide();
}

void onFd (const clap_plugin_t* plugin, int fd, std::uint32_t)
{
    if (auto* self = onMainThread (plugin))
        withoutExceptions (0,
                           [&]
                           {
                               self->eventLoop().onFd (fd);
                               // Discarded; it only matches the type of the fallback 0 above.
                               return 0;
                           });
}

void onTimer (const clap_plugin_t* plugin, clap_id)
{
    // The id can be ignored because the loop keeps at most one timer registered at a time.
    if (auto* self = onMainThread (plugin))
        withoutExceptions (0,
                           [&]
                           {
                               self->eventLoop().onTimer();
                               return 0;
                           });
}
} // namespace

// Filled by position: show and hide share a signature, so swapping them would still compile.
const clap_plugin_gui_t guiExtension{ isApiSupported, preferredApi, create,       destroy,    setScale,
                                      getSize,        canResize,    resizeHints,  adjustSize, setSize,
                                      setParent,      setTransient, suggestTitle, show,       hide };

const clap_plugin_posix_fd_support_t posixFdExtension{ onFd };
const clap_plugin_timer_support_t timerExtension{ onTimer };
} // namespace ostrel_clap
