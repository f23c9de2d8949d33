/*
 * Answers the calls a CLAP plug-in makes to its host. The constructor fills a clap_host_t whose
 * host_data points back at the ClapHostSide, and sideOf recovers that object in the callbacks,
 * which as plain C function pointers carry no state of their own. The extension tables are
 * constants shared by all instances and handed out by id through extensionOf. Requests are mostly
 * left as atomic flags or a packed size for the instance to collect; a main-thread callback and a
 * resize from another thread also trigger the updater in wake, while the others wait until the
 * instance next looks.
 */
#include "ClapHostSide.h"

#include "clap/abi/Extensions.h"

#include <cstring>
#include <iostream>

namespace hosting
{
namespace
{
using namespace clap;

// One flag per thread, so rendering on one thread does not make the thread check answer yes on
// another.
thread_local bool insideProcess = false;

// Relies on host_data holding the address set by the constructor; the atomics in ClapHostSide rule
// out copying or moving it, so that address holds for the object's life.
ClapHostSide& sideOf (const clap_host_t* host)
{
    return *static_cast<ClapHostSide*> (host->host_data);
}

// Warnings and errors go to standard error, a line each; the chatter of
// lower severities is left out.
const char* severityName (std::int32_t severity)
{
    switch (severity)
    {
    case CLAP_LOG_WARNING:
        return "warning";
    case CLAP_LOG_ERROR:
        return "error";
    case CLAP_LOG_FATAL:
        return "fatal error";
    case CLAP_LOG_HOST_MISBEHAVING:
        return "the host misbehaves";
    case CLAP_LOG_PLUGIN_MISBEHAVING:
        return "the plug-in misbehaves";
    default:
        return nullptr;
    }
}

const clap_host_log_t logExtension{ [] (const clap_host_t* host, std::int32_t severity, const char* message)
                                    {
                                        const auto* kind = severityName (severity);
                                        if (kind == nullptr || message == nullptr)
                                            return;
                                        // Line breaks inside a message become blanks and those at
                                        // its end go, so that one message stays one line.
                                        const auto line =
                                            juce::String::fromUTF8 (message).replaceCharacters ("\r\n", "  ").trimEnd();
                                        std::cerr << sideOf (host).pluginName << ": " << kind << ": " << line
                                                  << std::endl;
                                    } };

// Both answers can be yes at once, when the message thread itself renders inside an
// AudioThreadScope.
const clap_host_thread_check_t threadCheckExtension{ [] (const clap_host_t*)
                                                     { return juce::MessageManager::existsAndIsCurrentThread(); },
                                                     [] (const clap_host_t*) { return insideProcess; } };

const clap_host_params_t paramsExtension{
    [] (const clap_host_t* host, std::uint32_t) { sideOf (host).rescanRequested = true; },
    [] (const clap_host_t*, clap_id, std::uint32_t) {}, // no automation or modulation is kept here
    [] (const clap_host_t* host) { sideOf (host).flushRequested = true; }
};

const clap_host_state_t stateExtension{ [] (const clap_host_t* host) { sideOf (host).stateChanged = true; } };

// A null message is stored as an empty string, which loadPreset takes as no reason given.
const clap_host_preset_load_t presetLoadExtension{
    [] (const clap_host_t* host, std::uint32_t, const char*, const char*, std::int32_t, const char* message)
    { sideOf (host).presetError = juce::String::fromUTF8 (message != nullptr ? message : "").trim(); },
    [] (const clap_host_t*, std::uint32_t, const char*, const char*) {}
};

// The editor is embedded in a window of ours and sized as the plug-in asks;
// showing and hiding it is the host's to decide.
const clap_host_gui_t guiExtension{
    [] (const clap_host_t*) {}, // a fixed size either way: there is nothing to let the user drag
    [] (const clap_host_t* host, std::uint32_t width, std::uint32_t height)
    {
        auto& side = sideOf (host);
        // Zero is refused up front, since a resizeRequested of 0 stands for no request.
        if (width == 0 || height == 0)
            return false;
        if (juce::MessageManager::existsAndIsCurrentThread())
            return side.resizeEditor != nullptr && side.resizeEditor (width, height);
        // Both halves travel in one atomic, so a width is not paired with another request's
        // height: 800 by 600 is stored as 3435973837400. A later request replaces one not yet
        // applied, and the true returned here says only that the size was noted.
        side.resizeRequested = (std::uint64_t) width << 32 | height;
        if (auto* updater = side.wake.load())
            updater->triggerAsyncUpdate();
        return true;
    },
    [] (const clap_host_t*) { return false; },
    [] (const clap_host_t*) { return false; },
    [] (const clap_host_t*, bool) {}, // only a floating window closes itself
};

#if JUCE_LINUX || JUCE_BSD
const clap_host_posix_fd_support_t fdSupportExtension{
    [] (const clap_host_t* host, int fd, std::uint32_t flags) { return sideOf (host).loop.registerFd (fd, flags); },
    [] (const clap_host_t* host, int fd, std::uint32_t flags) { return sideOf (host).loop.modifyFd (fd, flags); },
    [] (const clap_host_t* host, int fd) { return sideOf (host).loop.unregisterFd (fd); },
};

const clap_host_timer_support_t timerSupportExtension{
    [] (const clap_host_t* host, std::uint32_t periodMs, clap_id* id)
    { return id != nullptr && sideOf (host).loop.registerTimer (periodMs, *id); },
    [] (const clap_host_t* host, clap_id id) { return sideOf (host).loop.unregisterTimer (id); },
};
#endif

const void* extensionOf (const char* id)
{
    if (id == nullptr)
        return nullptr;
    if (std::strcmp (id, CLAP_EXT_LOG) == 0)
        return &logExtension;
    if (std::strcmp (id, CLAP_EXT_THREAD_CHECK) == 0)
        return &threadCheckExtension;
    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
        return &paramsExtension;
    if (std::strcmp (id, CLAP_EXT_STATE) == 0)
        return &stateExtension;
    if (std::strcmp (id, CLAP_EXT_PRESET_LOAD) == 0 || std::strcmp (id, CLAP_EXT_PRESET_LOAD_COMPAT) == 0)
        return &presetLoadExtension;
    if (std::strcmp (id, CLAP_EXT_GUI) == 0)
        return &guiExtension;
#if JUCE_LINUX || JUCE_BSD
    // On Windows the plug-in's windows are served by this thread's message
    // pump, and it asks for neither.
    if (std::strcmp (id, CLAP_EXT_POSIX_FD_SUPPORT) == 0)
        return &fdSupportExtension;
    if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return &timerSupportExtension;
#endif
    return nullptr;
}
} // namespace

ClapHostSide::ClapHostSide (juce::String name) : pluginName (std::move (name))
{
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "ostrel-render";
    host.vendor = "Tamrow Audio";
    host.url = "";
    host.version = "1";
    host.get_extension = [] (const clap_host_t*, const char* id) { return extensionOf (id); };
    host.request_restart = [] (const clap_host_t* h) { sideOf (h).restartRequested = true; };
    host.request_process = [] (const clap_host_t* h) { sideOf (h).processRequested = true; };
    host.request_callback = [] (const clap_host_t* h)
    {
        auto& side = sideOf (h);
        // The flag goes up before the update is triggered, so the handler finds it set. With wake
        // still null, as during the plug-in's init, the flag alone remains and the instance's
        // constructor picks it up.
        side.callbackRequested = true;
        if (auto* updater = side.wake.load())
            updater->triggerAsyncUpdate();
    };
}

ClapHostSide::AudioThreadScope::AudioThreadScope() noexcept : wasInside (insideProcess)
{
    insideProcess = true;
}

ClapHostSide::AudioThreadScope::~AudioThreadScope()
{
    // The former value is put back rather than false, so the end of an inner scope leaves an outer
    // one in force.
    insideProcess = wasInside;
}
} // namespace hosting
