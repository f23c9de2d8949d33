#include "common/ComponentTestHelpers.h"
#include "controls/BandDisplay.h"
#include "editor/PluginEditor.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// What the VST3 wrapper puts around the editor: an opaque black component
// that holds it, the content scale applied as the editor's transform.
class HostContent final : public juce::Component
{
public:
    explicit HostContent (juce::AudioProcessorEditor& editorToHold) : editor (editorToHold)
    {
        setOpaque (true);
        addAndMakeVisible (editor);
    }

    ~HostContent() override { removeChildComponent (&editor); }

    void setScale (float scale)
    {
        editor.setScaleFactor (scale);
        setSize ((int) std::ceil ((float) editor.getWidth() * scale),
                 (int) std::ceil ((float) editor.getHeight() * scale));
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    juce::Image picture ()
    {
        juce::Image image (juce::Image::ARGB, getWidth(), getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        paintEntireComponent (g, false);
        return image;
    }

    // A repaint as the window's peer makes it: the dirty rectangles (device
    // pixels) painted in one pass into an image of their bounding box, whose
    // corner is the device origin.
    juce::Image pictureOf (const juce::RectangleList<int>& dirty)
    {
        const auto total = dirty.getBounds();
        juce::Image image (juce::Image::ARGB, total.getWidth(), total.getHeight(), true, juce::SoftwareImageType());
        auto clip = dirty;
        clip.offsetAll (-total.getX(), -total.getY());
        juce::LowLevelGraphicsSoftwareRenderer context (image, -total.getPosition(), clip);
        juce::Graphics g (context);
        paintEntireComponent (g, true);
        return image;
    }

private:
    juce::AudioProcessorEditor& editor;
};

// The number of pixels that differ, and the first of them.
struct Difference
{
    int pixels = 0;
    juce::Point<int> first;
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    if (a.getBounds() != b.getBounds())
    {
        d.pixels = -1;
        return d;
    }

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (std::memcmp (da.getPixelPointer (x, y), db.getPixelPointer (x, y), (size_t) da.pixelStride) != 0)
                if (d.pixels++ == 0)
                    d.first = { x, y };
    return d;
}

// Two editors of one processor, in identical states: one draws what never
// moves from its pixel layers, the other draws every shape every time.
struct LayeredAndDrawn : ::testing::Test
{
    LayeredAndDrawn()
    {
        drawn.setPixelLayersEnabled (false);

        // Moving, non-trivial values for everything the picture reads.
        processor.published.masterPhase = 0.3f;
        processor.published.wetLevel = 0.6f;
        for (size_t b = 0; b < 4; ++b)
        {
            processor.published.bandPhase[b] = 0.17f + 0.21f * (float) b;
            processor.published.bandBloom[b] = 0.2f + 0.25f * (float) b;
        }
        setPlain (ParamIDs::amtLow, 0.3f);
        setPlain (ParamIDs::lush, 0.9f);
        tick();
    }

    void setPlain (const char* id, float value)
    {
        auto& p = *processor.apvts.getParameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    void tick ()
    {
        layered.timerCallback();
        drawn.timerCallback();
    }

    // Both pictures at a scale, compared pixel for pixel.
    void expectSamePictures (float scale, const char* when)
    {
        layeredContent.setScale (scale);
        drawnContent.setScale (scale);
        const auto fromLayers = layeredContent.picture();
        const auto fromShapes = drawnContent.picture();
        const auto d = compare (fromLayers, fromShapes);
        EXPECT_EQ (d.pixels, 0) << "at scale " << scale << ", " << when << ": first at " << d.first.x << ", "
                                << d.first.y << " of " << fromShapes.getWidth() << " x " << fromShapes.getHeight();
    }

    OstrelVeruriProcessor processor;
    OstrelVeruriEditor layered{ processor };
    OstrelVeruriEditor drawn{ processor };
    HostContent layeredContent{ layered };
    HostContent drawnContent{ drawn };
};

BandDisplay& bandDisplayOf (OstrelVeruriEditor& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* display = dynamic_cast<BandDisplay*> (child))
            return *display;
    throw std::logic_error ("the editor has no band display");
}
} // namespace

// The scales of common displays (100 %, 125 %, 150 %, 200 %), each after the
// one before while the editor stays open, then back to where it started.
TEST_F (LayeredAndDrawn, givesTheSamePixelsAtEveryScaleAndAfterScaleChanges)
{
    for (const auto scale : { 1.0f, 1.25f, 1.5f, 2.0f, 1.25f, 1.0f })
    {
        expectSamePictures (scale, "first picture");

        // The animation moves on: light, meter, waves.
        processor.published.masterPhase = processor.published.masterPhase.load() + 0.1f;
        for (size_t b = 0; b < 4; ++b)
        {
            processor.published.bandPhase[b] = processor.published.bandPhase[b].load() + 0.05f;
            processor.published.bandBloom[b] = 1.0f - processor.published.bandBloom[b].load();
        }
        tick();
        expectSamePictures (scale, "after a tick");
    }
}

// Repaints as a window makes them, each with its device origin at the corner
// of what it covers: the timer's tick (band display, light, meter), a knob on
// its own, a part of the band display (whose origin then lies outside the
// repaint), the tick again. The layers are drawn
// for each origin (two are kept) and copied into the dirty rectangles only.
TEST_F (LayeredAndDrawn, givesTheSamePixelsForEveryRepaintOrigin)
{
    const juce::Rectangle<int> tickAreas[] = { { 44, 108, 908, 162 }, { 925, 33, 30, 30 }, { 865, 460, 70, 40 } };
    for (const auto scale : { 1.0f, 1.5f })
    {
        layeredContent.setScale (scale);
        drawnContent.setScale (scale);
        auto scaled = [scale] (juce::Rectangle<int> r) { return (r.toFloat () * scale).getSmallestIntegerContainer (); };

        juce::RectangleList<int> tickRegions, knobOnly, partOfDisplay;
        for (const auto& r : tickAreas)
            tickRegions.add (scaled (r));
        knobOnly.add (scaled ({ 444, 312, 92, 94 }));
        partOfDisplay.add (scaled ({ 300, 110, 200, 30 })); // in its caption strip, a divider crossing it

        for (const auto* dirty : { &tickRegions, &knobOnly, &partOfDisplay, &tickRegions, &knobOnly })
        {
            processor.published.bandPhase[2] = processor.published.bandPhase[2].load () + 0.07f;
            tick ();
            // The framework's own drawing depends on the repaint: its rounding
            // on the device origin, and it shades the last column of a clip a
            // level darker. The layers are drawn with the repaint's origin but
            // without its clip, so they are held against shapes drawn with the
            // same origin over a wider area, inside what was repainted.
            const auto total = dirty->getBounds ();
            const auto part = layeredContent.pictureOf (*dirty);
            juce::RectangleList<int> wider (total.withSize (total.getWidth () + 8, total.getHeight () + 8));
            const auto reference = drawnContent.pictureOf (wider);
            int differing = 0;
            for (const auto& r : *dirty)
                for (int y = r.getY (); y < r.getBottom (); ++y)
                    for (int x = r.getX (); x < r.getRight (); ++x)
                        if (part.getPixelAt (x - total.getX (), y - total.getY ()) !=
                            reference.getPixelAt (x - total.getX (), y - total.getY ()))
                            ++differing;
            EXPECT_EQ (differing, 0) << "scale " << scale << ", dirty " << total.toString ();
        }
    }
}

// Parameters the still pictures show: a split (band display edges and
// captions, the range captions), an amount and the rate (band captions),
// the Bloom switch (meter colours), and the hover highlight.
TEST_F (LayeredAndDrawn, followsParametersAndHover)
{
    expectSamePictures (1.5f, "before");

    setPlain (ParamIDs::split2, 1500.0f);
    setPlain (ParamIDs::amtAir, 0.2f);
    setPlain (ParamIDs::rate, 2.5f);
    processor.apvts.getParameter (ParamIDs::bloomOn)->setValueNotifyingHost (1.0f);
    tick();
    expectSamePictures (1.5f, "after parameter changes");

    for (auto* editor : { &layered, &drawn })
    {
        auto& display = bandDisplayOf (*editor);
        const juce::Point<float> overMids (display.xForFrequency (2000.0f), 100.0f);
        display.mouseMove (makeMouseEvent (display, overMids, overMids));
    }
    expectSamePictures (1.5f, "with a band hovered");
}

// Repaints that change nothing draw no layer again; a parameter redraws only
// the layer that shows it; a new scale redraws both.
TEST_F (LayeredAndDrawn, drawsLayersOnlyWhenWhatTheyHoldChanges)
{
    auto& display = bandDisplayOf (layered);
    layeredContent.setScale (1.0f);
    layeredContent.picture();
    const auto editorDraws = layered.stillLayerDrawCount();
    const auto displayDraws = display.stillLayerDrawCount();
    EXPECT_GE (editorDraws, 1);
    EXPECT_GE (displayDraws, 1);

    for (int i = 0; i < 3; ++i)
    {
        processor.published.bandPhase[0] = 0.1f * (float) i;
        tick();
        layeredContent.picture();
    }
    EXPECT_EQ (layered.stillLayerDrawCount(), editorDraws);
    EXPECT_EQ (display.stillLayerDrawCount(), displayDraws);

    setPlain (ParamIDs::amtBody, 0.1f);
    layeredContent.picture();
    EXPECT_EQ (layered.stillLayerDrawCount(), editorDraws);
    EXPECT_EQ (display.stillLayerDrawCount(), displayDraws + 1);

    layeredContent.setScale (2.0f);
    layeredContent.picture();
    EXPECT_GT (layered.stillLayerDrawCount(), editorDraws);
    EXPECT_EQ (display.stillLayerDrawCount(), displayDraws + 2);
}

// With the layers the band display paints its whole bounds, so the editor
// paints nothing beneath it; without them it is transparent as before.
TEST_F (LayeredAndDrawn, bandDisplayIsOpaqueOnlyWithItsLayer)
{
    EXPECT_TRUE (layered.isOpaque());
    EXPECT_TRUE (bandDisplayOf (layered).isOpaque());
    EXPECT_FALSE (bandDisplayOf (drawn).isOpaque());
}
