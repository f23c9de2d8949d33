#include "controls/BandDisplay.h"
#include "dsp/engine/BandSpecs.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void setPlain (OstrelVeruriProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// One repaint of the band display at its size in the editor, every band active,
// as the editor's 25 ms timer triggers it. The phases move between paints as
// they do while audio runs.
void paintBandDisplay (benchmark::State& state)
{
    OstrelVeruriProcessor processor;

    for (auto* id : { ParamIDs::amtLow, ParamIDs::amtBody, ParamIDs::amtMids, ParamIDs::amtAir })
        setPlain (processor, id, 0.8f);

    setPlain (processor, ParamIDs::depth, 1.0f);
    setPlain (processor, ParamIDs::lush, 1.0f);

    BandDisplay display (processor);
    display.setSize (908, 162);
    juce::Image image (juce::Image::ARGB, display.getWidth (), display.getHeight (), true);

    float phase = 0.0f;

    for (auto _ : state)
    {
        phase = std::fmod (phase + 0.013f, 1.0f);

        for (size_t b = 0; b < (size_t)numBands; ++b)
        {
            processor.published.bandPhase[b] = std::fmod (phase * bandSpecs[b].rateScale, 1.0f);
            processor.published.bandBloom[b] = 0.5f + 0.5f * phase;
        }

        image.clear (image.getBounds ());
        juce::Graphics g (image);
        display.paint (g);
        benchmark::ClobberMemory ();
    }
}
} // namespace

BENCHMARK (paintBandDisplay)->Unit (benchmark::kMicrosecond)->MinTime (2.0);

int main (int argc, char** argv)
{
    // Fonts, images and components need JUCE's GUI side set up, but no display.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks ();
    benchmark::Shutdown ();
    return 0;
}
