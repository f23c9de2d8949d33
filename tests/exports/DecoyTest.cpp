#include "ModuleHost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <vector>

// Another plug-in in the host's process that exports Highway's and the
// resources' names, loaded first and globally, must change nothing in ours:
// our module renders exactly what it renders alone and never calls into it.
namespace
{
using namespace module_host;

constexpr double sampleRate = 48000.0;
constexpr int32 blockSize = 256;
constexpr int blocks = 96;

// Both channels of two seconds of a two-tone signal through the module at
// its defaults; empty when the module did not load or process.
std::vector<float> render ()
{
    StereoProcessor instance (OSTREL_VST3_MODULE, sampleRate, blockSize);
    if (! instance.error.empty())
        return {};

    std::vector<float> output;
    for (int block = 0; block < blocks; ++block)
    {
        for (int32 i = 0; i < blockSize; ++i)
        {
            const auto t = double (block * blockSize + i) / sampleRate;
            instance.inL[size_t (i)] = float (0.5 * std::sin (2.0 * M_PI * 220.0 * t));
            instance.inR[size_t (i)] = float (0.4 * std::sin (2.0 * M_PI * 1330.0 * t));
        }
        if (instance.module.processor->process (instance.data) != kResultOk)
            return {};
        output.insert (output.end(), instance.outL.begin(), instance.outL.end());
        output.insert (output.end(), instance.outR.begin(), instance.outR.end());
    }
    return output;
}

bool writeAll (int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = write (fd, bytes, size);
        if (written <= 0)
            return false;
        bytes += written;
        size -= size_t (written);
    }
    return true;
}

// Exit codes of the process that loads the decoy first.
enum DecoyRun
{
    rendered = 0,
    decoyMissing = 2,
    decoyNotGlobal = 3,
    renderFailed = 4
};

[[noreturn]] void renderBesideTheDecoy (int fd)
{
    if (dlopen (OSTREL_EXPORT_DECOY, RTLD_NOW | RTLD_GLOBAL) == nullptr)
        _exit (decoyMissing);
    // The decoy must be what a global lookup of those names finds, or the
    // test would prove nothing.
    if (dlsym (RTLD_DEFAULT, "_ZN3hwy16SupportedTargetsEv") == nullptr ||
        dlsym (RTLD_DEFAULT, "_ZN10BinaryData15factorybank_txtE") == nullptr)
        _exit (decoyNotGlobal);

    const auto output = render();
    if (output.empty() || ! writeAll (fd, output.data(), output.size() * sizeof (float)))
        _exit (renderFailed);
    _exit (rendered);
}
} // namespace

TEST (ExportedNames, aDecoyLoadedFirstWithTheSameNamesChangesNothing)
{
    int pipeEnds[2];
    ASSERT_EQ (pipe (pipeEnds), 0);

    // Forked before either process loads the module, so each loads it fresh.
    const auto child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        close (pipeEnds[0]);
        renderBesideTheDecoy (pipeEnds[1]);
    }
    close (pipeEnds[1]);

    std::vector<char> bytes;
    char buffer[4096];
    for (;;)
    {
        const auto got = read (pipeEnds[0], buffer, sizeof (buffer));
        if (got <= 0)
            break;
        bytes.insert (bytes.end(), buffer, buffer + got);
    }
    std::vector<float> besideTheDecoy (bytes.size() / sizeof (float));
    std::memcpy (besideTheDecoy.data(), bytes.data(), besideTheDecoy.size() * sizeof (float));
    close (pipeEnds[0]);

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_FALSE (WIFSIGNALED (status)) << "the process holding the decoy died (signal " << WTERMSIG (status)
                                        << "): the module called into the decoy";
    ASSERT_TRUE (WIFEXITED (status));
    ASSERT_EQ (WEXITSTATUS (status), rendered);

    const auto alone = render();
    ASSERT_EQ (alone.size(), size_t (2 * blocks * blockSize));
    double energy = 0.0;
    for (auto sample : alone)
        energy += double (sample) * sample;
    ASSERT_GT (energy, 1.0) << "the module rendered silence, which would match anything";

    ASSERT_EQ (besideTheDecoy.size(), alone.size());
    EXPECT_EQ (besideTheDecoy, alone) << "the module rendered differently beside the decoy";
}
