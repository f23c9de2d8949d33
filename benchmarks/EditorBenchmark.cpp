#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// The whole window with all its children, as on first open or a full redraw.
void paintWholeEditor (benchmark::State& state)
{
    OstrelVeruriProcessor processor;
    OstrelVeruriEditor editor (processor);
    juce::Image image (juce::Image::ARGB, editor.getWidth (), editor.getHeight (), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
        benchmark::ClobberMemory ();
    }
}

// What one timer tick costs the editor itself besides the band display: the
// light and the meter regions, painted through their clip.
void paintTickRegions (benchmark::State& state)
{
    OstrelVeruriProcessor processor;
    OstrelVeruriEditor editor (processor);
    juce::Image image (juce::Image::ARGB, editor.getWidth (), editor.getHeight (), true);
    const juce::Rectangle<int> regions[] = { { 925, 33, 30, 30 }, { 865, 460, 70, 40 } };

    for (auto _ : state)
    {
        editor.timerCallback ();
        for (const auto& region : regions)
        {
            juce::Graphics g (image);
            g.reduceClipRegion (region);
            editor.paintEntireComponent (g, false);
        }
        benchmark::ClobberMemory ();
    }
}
} // namespace

BENCHMARK (paintWholeEditor)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (paintTickRegions)->Unit (benchmark::kMicrosecond)->MinTime (2.0);

int main (int argc, char** argv)
{
    // Fonts, images and components need JUCE's GUI side set up, but no display.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks ();
    benchmark::Shutdown ();
    return 0;
}
