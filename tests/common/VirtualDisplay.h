#pragma once

// A virtual X display of the test's own while this lives. The server is
// asked for one display number after another and says when it listens on
// one, so tests running at once never share one (xvfb-run -a only guesses a
// free number). The numbers start at 400: clear of :0, where the framework
// looks when DISPLAY is unset, and of xvfb-run's, from 99 up, which other
// tests use.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        for (int number = 400; number < 500 && name.empty(); ++number)
            if (start (number))
                name = ":" + std::to_string (number);
    }

    ~VirtualDisplay()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
    }

    VirtualDisplay (const VirtualDisplay&) = delete;
    VirtualDisplay& operator= (const VirtualDisplay&) = delete;

    std::string name; // ":N", empty when Xvfb did not start

private:
    // Whether a server now listens on this number; one that finds it taken
    // exits, and the next number is tried.
    bool start (int number)
    {
        int channel[2];
        if (::pipe (channel) != 0)
            return false;

        // The server writes the number to descriptor 3 once it listens.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addclose (&actions, channel[0]);
        posix_spawn_file_actions_adddup2 (&actions, channel[1], 3);
        if (channel[1] != 3)
            posix_spawn_file_actions_addclose (&actions, channel[1]);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        const auto display = ":" + std::to_string (number);
        const char* argv[] = { "Xvfb", display.c_str(), "-displayfd", "3",   "-screen",
                               "0",    "1280x800x24",   "-nolisten",  "tcp", nullptr };
        const auto started = posix_spawnp (&pid, "Xvfb", &actions, nullptr, const_cast<char**> (argv), environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
        ::close (channel[1]);

        std::string said;
        char c = 0;
        while (started && ::read (channel[0], &c, 1) == 1 && c != '\n')
            said.push_back (c);
        ::close (channel[0]);

        if (started && said == std::to_string (number))
            return true;
        if (started)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
        pid = 0;
        return false;
    }

    pid_t pid = 0;
};
