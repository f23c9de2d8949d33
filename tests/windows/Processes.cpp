#include "Processes.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace
{
std::string readAndRemove (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::remove (path.c_str());
    return text.str();
}
} // namespace

ProcessResult runProcess (const std::vector<std::string>& arguments)
{
    // Output goes through files, so a chatty child never blocks on a full pipe.
    char outPath[] = "/tmp/ostrel-out-XXXXXX";
    char errPath[] = "/tmp/ostrel-err-XXXXXX";
    const int out = mkstemp (outPath);
    const int err = mkstemp (errPath);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, err, STDERR_FILENO);

    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    ProcessResult result;
    pid_t pid = 0;

    if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        waitpid (pid, &status, 0);
        result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }

    posix_spawn_file_actions_destroy (&actions);
    close (out);
    close (err);
    result.output = readAndRemove (outPath);
    result.errors = readAndRemove (errPath);
    return result;
}

std::string windowsPath (const std::string& path)
{
    std::string result = "Z:" + path;

    for (auto& c : result)
        if (c == '/')
            c = '\\';

    return result;
}
