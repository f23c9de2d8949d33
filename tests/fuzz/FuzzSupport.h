#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

// Text of an invariant's description: a C++ string or a JUCE one.
template <typename Text> std::string describeInvariant (const Text& what)
{
    if constexpr (std::is_convertible_v<Text, std::string>)
        return std::string (what);
    else
        return what.toStdString();
}

// A broken invariant is a finding like a crash: say which, then abort so
// libFuzzer keeps the input.
#define FUZZ_CHECK(condition, what)                                                                                    \
    do                                                                                                                 \
    {                                                                                                                  \
        if (! (condition))                                                                                             \
        {                                                                                                              \
            std::fprintf (stderr, "invariant broken: %s (%s:%d)\n", describeInvariant (what).c_str(), __FILE__,        \
                          __LINE__);                                                                                   \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

#include <unistd.h>

// Harnesses never touch the user's home or settings, nor any address off
// this machine: a throw-away home and a loopback feed address for the run.
inline std::string isolateHome ()
{
    char pattern[] = "/tmp/ostrel-fuzz-home-XXXXXX";
    const auto* home = ::mkdtemp (pattern);
    FUZZ_CHECK (home != nullptr, "a temporary home folder");
    const std::string folder (home);
    ::setenv ("HOME", folder.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
    ::setenv ("TESSEL_UPDATE_URL", "http://127.0.0.1:9/versions.json", 1);
    return folder;
}
