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
// One animation frame as the window's peer paints it: the regions one timer
// tick asks for (the band display, the light, the meter), painted in one pass
// into an image of their bounding box with the tick's clip, through a host's
// holder that applies the content scale, while the waves move. Layers on
// (range 1) and off (0), at 100 % and 200 %.
void paintFrame (benchmark::State& state)
{
    const auto scale = (float)state.range (0) / 100.0f;
    OstrelVeruriProcessor processor;
    OstrelVeruriEditor editor (processor);
    editor.setPixelLayersEnabled (state.range (1) != 0);
    editor.setScaleFactor (scale);

    juce::Component holder;
    holder.setOpaque (true);
    holder.addAndMakeVisible (editor);
    holder.setBounds (editor.getBoundsInParent ());

    juce::RectangleList<int> regions;
    for (const auto& r : { juce::Rectangle<int> (44, 108, 908, 162), { 925, 33, 30, 30 }, { 865, 460, 70, 40 } })
        regions.add ((r.toFloat () * scale).getSmallestIntegerContainer ());
    const auto total = regions.getBounds ();
    juce::Image image (juce::Image::ARGB, total.getWidth (), total.getHeight (), true, juce::SoftwareImageType ());
    auto clip = regions;
    clip.offsetAll (-total.getX (), -total.getY ());

    float phase = 0.0f;
    for (auto _ : state)
    {
        phase = std::fmod (phase + 0.013f, 1.0f);
        for (size_t b = 0; b < 4; ++b)
            processor.published.bandPhase[b] = std::fmod (phase + 0.25f * (float)b, 1.0f);
        editor.timerCallback ();

        for (const auto& r : regions)
            image.clear (r - total.getPosition ());
        juce::LowLevelGraphicsSoftwareRenderer context (image, -total.getPosition (), clip);
        juce::Graphics g (context);
        holder.paintEntireComponent (g, true);
        benchmark::ClobberMemory ();
    }
    holder.removeChildComponent (&editor);
}
} // namespace

BENCHMARK (paintFrame)->ArgNames ({ "scale_percent", "layers" })->ArgsProduct ({ { 100, 200 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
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
