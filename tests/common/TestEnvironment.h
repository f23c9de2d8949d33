#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

// Every test process runs with a throw-away home and settings folder and a
// loopback update address, also when a test binary is started by hand: no
// test may touch the user's settings or ask a host outside this machine.
class IsolatedTestEnvironment
{
public:
    IsolatedTestEnvironment()
    {
        const auto pid = std::to_string (getProcessId());
        home = std::filesystem::temp_directory_path() / ("ostrel-test-home-" + pid);
        std::filesystem::create_directories (home / ".config");

        set ("HOME", home.string());
        set ("XDG_CONFIG_HOME", (home / ".config").string());
        set ("APPDATA", home.string());

        const auto* feed = std::getenv ("TESSEL_UPDATE_URL");
        if (feed == nullptr || std::string (feed).rfind ("http://127.0.0.1", 0) != 0)
            set ("TESSEL_UPDATE_URL", "http://127.0.0.1:9/versions.json");
    }

    ~IsolatedTestEnvironment()
    {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }

    const std::filesystem::path& getHome () const { return home; }

private:
    static int getProcessId ()
    {
#if defined(_WIN32)
        return _getpid();
#else
        return (int) ::getpid();
#endif
    }

    static void set (const char* name, const std::string& value)
    {
#if defined(_WIN32)
        _putenv_s (name, value.c_str());
#else
        setenv (name, value.c_str(), 1);
#endif
    }

    std::filesystem::path home;
};
