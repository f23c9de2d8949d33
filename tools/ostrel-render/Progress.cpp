#include "Progress.h"

#include <cstdio>
#include <unistd.h>

Progress::Progress (juce::int64 totalToDo) :
    total (std::max<juce::int64> (1, totalToDo)), enabled (::isatty (STDERR_FILENO) != 0)
{
}

Progress::~Progress()
{
    if (enabled && shownPercent >= 0)
        std::fputs ("\n", stderr);
}

void Progress::update (juce::int64 done)
{
    const auto percent = static_cast<int> (100 * std::min (done, total) / total);

    if (enabled && percent != shownPercent)
        draw (percent);
}

void Progress::draw (int percent)
{
    constexpr int width = 40;
    const auto filled = percent * width / 100;

    std::fprintf (stderr, "\r[%s%s] %3d%%", juce::String::repeatedString ("#", filled).toRawUTF8(),
                  juce::String::repeatedString ("-", width - filled).toRawUTF8(), percent);
    std::fflush (stderr);
    shownPercent = percent;
}
