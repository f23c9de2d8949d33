#pragma once

#include <juce_core/juce_core.h>

// A progress bar on stderr, drawn only when stderr is a terminal so that
// scripts and logs see nothing but the result.
class Progress
{
public:
    explicit Progress (juce::int64 total);
    ~Progress();

    void update (juce::int64 done);

private:
    void draw (int percent);

    juce::int64 total;
    int shownPercent = -1;
    bool enabled;
};
