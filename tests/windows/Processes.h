#pragma once

#include <string>
#include <vector>

// A finished child process: its exit status and what it wrote.
struct ProcessResult
{
    int exitCode = -1;
    std::string output; // standard output
    std::string errors; // standard error
};

// Runs a program with arguments (no shell), waits for it and collects both
// output streams.
ProcessResult runProcess (const std::vector<std::string>& arguments);

// A path on this machine as Wine's programs see it (drive Z: is the root).
std::string windowsPath (const std::string& path);
