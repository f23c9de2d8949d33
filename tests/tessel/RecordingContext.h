/*
 * Turns JUCE drawing calls into two lists that a test can read back after painting: filled areas
 * and placed glyphs. setFill() changes the current colour, and the fill and glyph calls copy it
 * into their records, so a later colour change leaves earlier entries alone. saveState() and
 * restoreState() move colour and font on and off a stack. Origin, transform and clip calls change
 * nothing here, so recorded positions take no account of them.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tessel::testing
{
// A graphics context that draws nothing and remembers what it was asked to
// fill and which glyphs it was asked to draw, each with the colour in force.
class RecordingContext : public juce::LowLevelGraphicsContext
{
public:
    struct Glyph
    {
        int number;
        float x, y;
        juce::Colour colour;
    };

    struct Fill
    {
        juce::Rectangle<float> area;
        juce::Colour colour;
    };

    explicit RecordingContext (juce::Rectangle<int> bounds) : clip (bounds) {}

    std::vector<Glyph> glyphs;
    std::vector<Fill> fills;

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int>) override {}
    void addTransform (const juce::AffineTransform&) override {}
    float getPhysicalPixelScaleFactor() override { return 1.0f; }
    // Returns true and leaves clip as constructed, so painting code that skips work on an empty
    // clip still runs and gets recorded.
    bool clipToRectangle (const juce::Rectangle<int>&) override { return true; }
    bool clipToRectangleList (const juce::RectangleList<int>&) override { return true; }
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override {}
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return clip.intersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return clip; }
    bool isClipEmpty() const override { return clip.isEmpty(); }
    void saveState() override { stack.push_back ({ colour, font }); }
    // Needs an earlier saveState() still on the stack, because back() and pop_back() on an empty
    // vector are undefined.
    void restoreState() override
    {
        colour = stack.back().colour;
        font = stack.back().font;
        stack.pop_back();
    }
    void beginTransparencyLayer (float) override {}
    void endTransparencyLayer() override {}
    void setFill (const juce::FillType& fill) override { colour = fill.colour; }
    void setOpacity (float) override {}
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>& r, bool) override { fills.push_back ({ r.toFloat(), colour }); }
    void fillRect (const juce::Rectangle<float>& r) override { fills.push_back ({ r, colour }); }
    void fillRectList (const juce::RectangleList<float>& list) override
    {
        for (auto r : list)
            fills.push_back ({ r, colour });
    }
    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        // A path is kept as the box around it after t: a 4 by 4 circle at the origin moved by (10,
        // 0) becomes a 4 by 4 area at x = 10.
        fills.push_back ({ path.getBoundsTransformed (t), colour });
    }
    void drawImage (const juce::Image&, const juce::AffineTransform&) override {}
    void drawLine (const juce::Line<float>&) override {}
    void setFont (const juce::Font& f) override { font = f; }
    const juce::Font& getFont() override { return font; }
    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        // Scale or rotation in t is dropped; its translation alone gives the glyph's position.
        glyphs.push_back ({ glyphNumber, t.getTranslationX(), t.getTranslationY(), colour });
    }

private:
    struct State
    {
        juce::Colour colour;
        juce::Font font;
    };

    juce::Rectangle<int> clip;
    juce::Colour colour;
    juce::Font font;
    std::vector<State> stack;
};
} // namespace tessel::testing
