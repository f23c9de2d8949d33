#include "controls/BandDisplay.h"

#include "dsp/BandSpecs.h"
#include "editor/Palette.h"
#include "editor/Typography.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
constexpr float wavePointStep = 2.0f;
constexpr float twoPi = juce::MathConstants<float>::twoPi;

constexpr std::array<float, 8> gridFrequencies{ 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f };

juce::String gridLabel (float hz)
{
    if (hz < 1000.0f)
        return juce::String (juce::roundToInt (hz));

    return juce::String (juce::roundToInt (hz / 1000.0f)) + "k";
}

struct Wave
{
    float left, right, centre, amplitude, wavelength, phase;
};

// A point every 2 px from 2 px before the band to 2 px past it, so strokes
// reach the clipped edges without end caps showing.
void buildWavePath (juce::Path& path, const Wave& wave, float phaseShift, float verticalShift)
{
    path.clear ();
    auto y = [&] (float x)
    {
        return wave.centre + verticalShift +
               wave.amplitude * std::sin (twoPi * ((x - wave.left) / wave.wavelength - wave.phase - phaseShift));
    };

    auto x = wave.left - wavePointStep;
    path.startNewSubPath (x, y (x));

    for (int step = 1;; ++step)
    {
        x = wave.left - wavePointStep + wavePointStep * (float)step;

        if (x > wave.right + wavePointStep)
            break;

        path.lineTo (x, y (x));
    }
}
} // namespace

void BandDisplay::paint (juce::Graphics& g)
{
    auto w = (float)getWidth ();
    auto h = (float)getHeight ();
    auto plot = plotArea ();
    auto bottom = plot.getBottom ();
    auto right = plot.getRight ();

    g.setColour (juce::Colours::black.withAlpha (0.36f));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 7.0f);

    auto gridFont = Typography::makeFont (7.5f, Typography::regular, 0.0f);

    for (auto hz : gridFrequencies)
    {
        auto x = xForFrequency (hz);
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.drawVerticalLine (juce::roundToInt (x), plotTop, bottom);
        g.setColour (Palette::textDim);
        Typography::drawText (g, gridLabel (hz), gridFont, x, bottom + 12.0f, juce::Justification::horizontallyCentred);
    }

    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.drawHorizontalLine (juce::roundToInt (bottom), plotLeft, right);

    std::array<float, numSplits + 2> edges{ plotLeft, xForFrequency (splitFrequency (0)),
                                            xForFrequency (splitFrequency (1)), xForFrequency (splitFrequency (2)),
                                            right };

    auto depth = depthValue->load ();
    auto lush = lushValue->load ();

    for (int b = 0; b < numBands; ++b)
        paintBand (g, b, edges[(size_t)b], edges[(size_t)b + 1], depth, lush);

    auto rate = rateValue->load ();
    auto spread = spreadValue->load ();

    for (int b = 0; b < numBands; ++b)
        paintCaption (g, b, edges[(size_t)b], edges[(size_t)b + 1], rate, spread);

    for (int i = 0; i < numSplits; ++i)
        paintDivider (g, i, edges[(size_t)i + 1]);
}

void BandDisplay::paintBand (juce::Graphics& g, int band, float left, float right, float depth, float lush) const
{
    auto plot = plotArea ();
    auto bottom = plot.getBottom ();
    const auto& spec = bandSpecs[(size_t)band];
    auto colour = Palette::bandColours[(size_t)band];
    auto amount = params[(size_t)(firstAmount + band)]->getValue ();

    juce::Graphics::ScopedSaveState saved (g);

    // Bands of no width (unordered splits, or no plot) draw nothing.
    if (!g.reduceClipRegion (juce::roundToInt (left), juce::roundToInt (plotTop), juce::roundToInt (right - left),
                             juce::roundToInt (plot.getHeight ())))
        return;

    if (band == hoverBand || band == dragBand)
    {
        g.setColour (juce::Colours::white.withAlpha (0.035f));
        g.fillRect (left, plotTop, right - left, plot.getHeight ());
    }

    auto bloom = processor.published.bandBloom[(size_t)band].load ();
    auto voices = spec.voiceCount;

    Wave wave;
    wave.left = left;
    wave.right = right;
    wave.centre = bottom - 4.0f - plot.getHeight () * amount * amountLift;
    wave.amplitude =
        ((spec.depthMs / 2.2f) * depth * 13.0f + 2.0f) * juce::jmin (2.5f * amount, 1.0f) * (0.35f + 0.65f * bloom);
    wave.wavelength = 46.0f + 44.0f / (float)voices;
    wave.phase = processor.published.bandPhase[(size_t)band].load ();

    juce::Path path;
    buildWavePath (path, wave, 0.0f, 0.0f);

    auto area = path;
    area.lineTo (right + wavePointStep, bottom);
    area.lineTo (left - wavePointStep, bottom);
    area.closeSubPath ();
    g.setColour (colour.withAlpha (0.03f + 0.06f * amount));
    g.fillPath (area);

    juce::Path voicePath;
    g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.12f + 0.23f * amount)));

    for (int v = 1; v < voices; ++v)
    {
        auto position = voices < 2 ? 0.0f : (float)((voices / 2 + v) % voices) * 2.0f / (float)(voices - 1) - 1.0f;
        buildWavePath (voicePath, wave, (float)v / (float)voices, position * lush * amount * 7.0f);
        g.strokePath (voicePath, juce::PathStrokeType (1.0f));
    }

    g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.45f + 0.55f * amount)));
    g.strokePath (path, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void BandDisplay::paintCaption (juce::Graphics& g, int band, float left, float right, float rate, float spread) const
{
    const auto& spec = bandSpecs[(size_t)band];
    auto amount = params[(size_t)(firstAmount + band)]->getValue ();
    auto active = amount > 0.001f;
    auto width = juce::jmax (right - left - 6.0f, 0.0f);
    auto centre = left + 3.0f + width / 2.0f;

    g.setColour (Palette::bandColours[(size_t)band].withAlpha (active ? 1.0f : 0.6f));
    Typography::drawText (g, spec.name, Typography::makeFont (10.26f, Typography::medium, 0.084f), centre, 18.0f,
                          juce::Justification::horizontallyCentred);

    if (width <= 64.0f)
        return;

    juce::String text ("off");

    if (active)
    {
        auto bandRate = std::pow (spec.rateScale, 2.0f * spread) * rate;
        text = juce::String (bandRate, bandRate < 1.0f ? 2 : 1) + " Hz  " +
               juce::String (juce::roundToInt (amount * 100.0f)) + "%";
    }

    g.setColour (Palette::textDim);
    Typography::drawText (g, text, Typography::makeFont (8.0f, Typography::regular, 0.02f), centre, 32.0f,
                          juce::Justification::horizontallyCentred);
}

void BandDisplay::paintDivider (juce::Graphics& g, int split, float x) const
{
    auto bottom = plotArea ().getBottom ();
    auto highlighted = split == hoverSplit || split == dragSplit;
    auto lineColour = Palette::text.withAlpha (highlighted ? 0.85f : 0.35f);

    g.setColour (lineColour);
    g.drawLine (x, 4.0f, x, bottom, highlighted ? 1.4f : 1.0f);

    auto pillTop = bottom - 26.0f;
    g.setColour (Palette::panelDeep);
    g.fillRoundedRectangle (x - 26.0f, pillTop, 52.0f, 17.0f, 8.5f);
    g.setColour (lineColour);
    g.drawRoundedRectangle (x - 25.5f, pillTop + 0.5f, 51.0f, 16.0f, 8.0f, 1.0f);

    g.setColour (highlighted ? Palette::textBright : Palette::text);
    Typography::drawText (g, formatFrequency (splitFrequency (split)),
                          Typography::makeFont (8.0f, Typography::regular, 0.0f), x, pillTop + 11.5f,
                          juce::Justification::horizontallyCentred);
}
