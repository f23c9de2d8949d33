/*
 * Draws the band display from a Frame read once per paint, so that layer, bands and dividers share
 * the same edges and amounts. When the component is opaque, the parent's picture, panel, grid and
 * captions go through stillLayer, which is redrawn after its key changes; otherwise they are drawn
 * directly. Dividers go over the bands and the focus ring comes last. Band and divider shapes stay
 * in bandArt and dividerArt under keys of the values that shaped them, so a new input to a shape
 * has to join its key.
 */
#include "controls/BandDisplay.h"

#include "dsp/engine/BandSpecs.h"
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

    // 5000 gives "5k". A frequency such as 1500 would read "2k", so entries from 1000 up should be
    // whole thousands.
    return juce::String (juce::roundToInt (hz / 1000.0f)) + "k";
}

// A band keeps the stroked shapes of at most three voice lines besides its main one.
constexpr bool voiceCountsFit ()
{
    for (const auto& spec : bandSpecs)
        if (spec.voiceCount < 1 || spec.voiceCount > 4)
            return false;
    return true;
}
// paintBand relies on this: it divides by the voice count and indexes art.voices up to the count
// minus 2 without checking.
static_assert (voiceCountsFit (), "every band has one to four voices");

// Lengths are in pixels, but the phase counts whole cycles, not radians: 0.25 is a quarter of a
// wave.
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
        // The phase is subtracted, so a growing phase moves the wave to the right.
        return wave.centre + verticalShift +
               wave.amplitude * std::sin (twoPi * ((x - wave.left) / wave.wavelength - wave.phase - phaseShift));
    };

    auto x = wave.left - wavePointStep;
    path.startNewSubPath (x, y (x));

    for (int step = 1;; ++step)
    {
        // Computed from the step number rather than added up, so rounding errors do not build over
        // a wide band. For a band from 10 to 15 the points fall at 8, 10, 12, 14 and 16; 18 is
        // beyond 17 and ends the loop.
        x = wave.left - wavePointStep + wavePointStep * (float)step;

        if (x > wave.right + wavePointStep)
            break;

        path.lineTo (x, y (x));
    }
}
} // namespace

BandDisplay::Frame BandDisplay::readFrame () const
{
    Frame frame;
    frame.plot = plotArea ();
    frame.edges = { plotLeft, xForFrequency (splitFrequency (0)), xForFrequency (splitFrequency (1)),
                    xForFrequency (splitFrequency (2)), frame.plot.getRight () };
    // getValue gives the amounts normalised, 0 to 1, whereas the four settings below are loaded as
    // plain values.
    for (int b = 0; b < numBands; ++b)
        frame.amounts[(size_t)b] = params[(size_t)(firstAmount + b)]->getValue ();
    frame.depth = depthValue->load ();
    frame.lush = lushValue->load ();
    frame.rate = rateValue->load ();
    frame.spread = spreadValue->load ();
    return frame;
}

void BandDisplay::setPaintsOwnBackdrop (bool shouldPaint)
{
    // The opaque flag is also the switch that paint tests, so there is no second setting to keep
    // in step.
    setOpaque (shouldPaint);
    stillLayer.release ();
    repaint ();
}

void BandDisplay::paint (juce::Graphics& g)
{
    const auto frame = readFrame ();

    if (! isOpaque ())
    {
        paintStill (g, frame);
        for (int b = 0; b < numBands; ++b)
            paintBand (g, b, frame);
        for (int b = 0; b < numBands; ++b)
            paintCaption (g, b, frame);
        for (int i = 0; i < numSplits; ++i)
            paintDivider (g, i, frame);
        paintFocusRing (g, frame);
        return;
    }

    // The captions sit above the plot, where no band draws, so they can join
    // the layer; the dividers cross the bands and are drawn over them.
    // Beneath the display lies the editor's picture, which follows the
    // editor's size.
    const std::array<float, 11> key{ frame.edges[1],   frame.edges[2],   frame.edges[3],
                                     frame.amounts[0], frame.amounts[1], frame.amounts[2],
                                     frame.amounts[3], frame.rate,       frame.spread,
                                     (float)getParentWidth (), (float)getParentHeight () };
    // Compared exactly, so the smallest change redraws the layer. Rate and spread are in the key
    // because the captions print a rate made from them; depth and lush are not, since only the
    // waves use them.
    if (key != stillKey)
    {
        stillKey = key;
        stillLayer.invalidate ();
    }

    auto paintLayer = [&] (juce::Graphics& layer)
    {
        paintBackdrop (layer);
        paintStill (layer, frame);
        for (int b = 0; b < numBands; ++b)
            paintCaption (layer, b, frame);
    };

    // If the layer reports that it did not paint, the same drawing goes straight to the target,
    // because an opaque component has to cover its whole area.
    if (! stillLayer.paint (g, getLocalBounds (), paintLayer))
        paintLayer (g);

    for (int b = 0; b < numBands; ++b)
        paintBand (g, b, frame);
    for (int i = 0; i < numSplits; ++i)
        paintDivider (g, i, frame);
    paintFocusRing (g, frame);
}

void BandDisplay::paintBackdrop (juce::Graphics& g)
{
    if (auto* parent = getParentComponent ())
    {
        juce::Graphics::ScopedSaveState saved (g);
        // With the display at (40, 100) in its parent, the origin moves by (-40, -100), so the
        // parent's point (40, 100) lands on the display's top left corner. Only the parent's own
        // paint runs, not that of its children, which would include this display.
        g.setOrigin (-getPosition ());
        parent->paint (g);
    }
}

void BandDisplay::paintStill (juce::Graphics& g, const Frame& frame) const
{
    auto w = (float)getWidth ();
    auto h = (float)getHeight ();
    auto bottom = frame.plot.getBottom ();

    g.setColour (juce::Colours::black.withAlpha (0.36f));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 7.0f);

    for (auto hz : gridFrequencies)
    {
        auto x = xForFrequency (hz);
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.drawVerticalLine (juce::roundToInt (x), plotTop, bottom);
        g.setColour (Palette::textDim);
        Typography::drawText (g, gridLabel (hz), gridFont, x, bottom + 12.0f, juce::Justification::horizontallyCentred);
    }

    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.drawHorizontalLine (juce::roundToInt (bottom), plotLeft, frame.plot.getRight ());
}

void BandDisplay::paintBand (juce::Graphics& g, int band, const Frame& frame)
{
    const auto left = frame.edges[(size_t)band];
    const auto right = frame.edges[(size_t)band + 1];
    const auto& plot = frame.plot;
    const auto bottom = plot.getBottom ();
    const auto& spec = bandSpecs[(size_t)band];
    const auto colour = Palette::bandColours[(size_t)band];
    const auto amount = frame.amounts[(size_t)band];

    // Undoes the clip on return, including the early one, so that the next band and the dividers
    // are not cut to this band.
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

    const auto bloom = processor.published.bandBloom[(size_t)band].load ();
    const auto voices = spec.voiceCount;

    Wave shape;
    shape.left = left;
    shape.right = right;
    // Larger y is lower. In a plot 200 px high, amount 0 puts the centre 4 px above the bottom and
    // amount 1 puts it 140 px above.
    shape.centre = bottom - 4.0f - plot.getHeight () * amount * amountLift;
    // The amount factor reaches 1 at 0.4, and at 0 the wave is flat. With depthMs 2.2, depth 1,
    // amount 0.2 and bloom 0 this gives 15 * 0.5 * 0.35, about 2.6 px.
    shape.amplitude = ((spec.depthMs / 2.2f) * frame.depth * 13.0f + 2.0f) * juce::jmin (2.5f * amount, 1.0f) *
                      (0.35f + 0.65f * bloom);
    // One voice gives a wavelength of 90 px, four give 57 px.
    shape.wavelength = 46.0f + 44.0f / (float)voices;
    shape.phase = processor.published.bandPhase[(size_t)band].load ();

    // The waves move with the phase and Bloom; while nothing they depend on
    // changes (the host stopped, say) their shapes are kept. Strokes are made
    // as the graphics context makes them, for its pixel scale.
    const auto scale = g.getInternalContext ().getPhysicalPixelScaleFactor ();
    // Depth and bloom reach the shapes only through the amplitude, so they need no entries of
    // their own. The scale is here because the strokes are made for it.
    const std::array<float, 10> key{ left,   right,   bottom,        shape.centre, shape.amplitude,
                                     shape.phase, frame.lush, amount, scale,        (float)voices };
    auto& art = bandArt[(size_t)band];

    if (! art.made || key != art.key)
    {
        art.key = key;
        art.made = true;

        for (int v = 1; v < voices; ++v)
        {
            // Spreads the extra voices over -1 to 1. With four voices, v = 1, 2, 3 give 1, -1 and
            // -1/3, which at full lush and amount are 7 px below, 7 px above and about 2.3 px
            // above the main line. The slot left over, 1/3, would be v = 0, but the main line is
            // drawn unshifted. Each voice also lags by its share of a cycle: 1/4, 1/2 and 3/4.
            auto position = voices < 2 ? 0.0f : (float)((voices / 2 + v) % voices) * 2.0f / (float)(voices - 1) - 1.0f;
            buildWavePath (wave, shape, (float)v / (float)voices, position * frame.lush * amount * 7.0f);
            juce::PathStrokeType (1.0f).createStrokedPath (art.voices[(size_t)v - 1], wave, {}, scale);
        }

        // Must come after the voices: they share the wave path, and the area below is built from
        // what it holds now, the main line.
        buildWavePath (wave, shape, 0.0f, 0.0f);
        juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (art.main, wave, {}, scale);

        art.area.clear ();
        art.area.addPath (wave);
        // Closes the shape down to the plot's bottom, with both sides 2 px outside the band so
        // that the clip makes its edges.
        art.area.lineTo (right + wavePointStep, bottom);
        art.area.lineTo (left - wavePointStep, bottom);
        art.area.closeSubPath ();
    }

    g.setColour (colour.withAlpha (0.03f + 0.06f * amount));
    g.fillPath (art.area);

    g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.12f + 0.23f * amount)));
    for (int v = 1; v < voices; ++v)
        g.fillPath (art.voices[(size_t)v - 1]);

    g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.45f + 0.55f * amount)));
    g.fillPath (art.main);
}

void BandDisplay::paintCaption (juce::Graphics& g, int band, const Frame& frame) const
{
    const auto& spec = bandSpecs[(size_t)band];
    const auto left = frame.edges[(size_t)band];
    const auto right = frame.edges[(size_t)band + 1];
    auto amount = frame.amounts[(size_t)band];
    auto active = amount > 0.001f;
    // Leaves 3 px at either side and never goes negative. A band from 100 to 160 has 54 px, so it
    // shows its name but not the second line.
    auto width = juce::jmax (right - left - 6.0f, 0.0f);
    auto centre = left + 3.0f + width / 2.0f;

    g.setColour (Palette::bandColours[(size_t)band].withAlpha (active ? 1.0f : 0.6f));
    Typography::drawText (g, spec.name, nameFont, centre, 18.0f, juce::Justification::horizontallyCentred);

    if (width <= 64.0f)
        return;

    juce::String text ("off");

    if (active)
    {
        // At spread 0 the exponent is 0 and a band shows the global rate; at 0.5 that rate is
        // multiplied by rateScale once, at 1 twice. A scale of 0.8 at full spread turns 1 Hz into
        // 0.64 Hz, printed with two decimals because it is below 1.
        auto bandRate = std::pow (spec.rateScale, 2.0f * frame.spread) * frame.rate;
        text = juce::String (bandRate, bandRate < 1.0f ? 2 : 1) + " Hz  " +
               juce::String (juce::roundToInt (amount * 100.0f)) + "%";
    }

    g.setColour (Palette::textDim);
    Typography::drawText (g, text, rateFont, centre, 32.0f, juce::Justification::horizontallyCentred);
}

void BandDisplay::paintDivider (juce::Graphics& g, int split, const Frame& frame)
{
    const auto x = frame.edges[(size_t)split + 1];
    const auto bottom = frame.plot.getBottom ();
    const auto highlighted = split == hoverSplit || split == dragSplit;
    const auto lineColour = Palette::text.withAlpha (highlighted ? 0.85f : 0.35f);
    const auto pillTop = bottom - 26.0f;
    const auto scale = g.getInternalContext ().getPhysicalPixelScaleFactor ();
    auto& art = dividerArt[(size_t)split];

    // Kept while the divider and its frequency stay where they are.
    const auto frequency = splitFrequency (split);
    // The highlight belongs to the key because it changes the line's thickness. The colours are
    // set on every paint and need no entry.
    const std::array<float, 5> key{ x, frequency, bottom, highlighted ? 1.0f : 0.0f, scale };
    if (! art.made || key != art.key)
    {
        art.key = key;
        art.made = true;

        art.line.clear ();
        art.line.addLineSegment ({ x, 4.0f, x, bottom }, highlighted ? 1.4f : 1.0f);
        art.pill.clear ();
        art.pill.addRoundedRectangle (x - 26.0f, pillTop, 52.0f, 17.0f, 8.5f);
        juce::Path outline;
        // Set in by half a pixel, so the 1 px stroke ends exactly at the pill's edge.
        outline.addRoundedRectangle (x - 25.5f, pillTop + 0.5f, 51.0f, 16.0f, 8.0f);
        juce::PathStrokeType (1.0f).createStrokedPath (art.outline, outline, {}, scale);
        art.value = Typography::TextLine (formatFrequency (frequency), pillFont, x, pillTop + 11.5f,
                                          juce::Justification::horizontallyCentred);
    }

    g.setColour (lineColour);
    g.fillPath (art.line);
    g.setColour (Palette::panelDeep);
    // Filled after the line, so that the line does not run through the value.
    g.fillPath (art.pill);
    g.setColour (lineColour);
    g.fillPath (art.outline);
    g.setColour (highlighted ? Palette::textBright : Palette::text);
    art.value.draw (g);
}
