#pragma once

#include <juce_graphics/juce_graphics.h>

// The embedded Readex Pro weights and the tracked-text helpers all drawing uses.
namespace Typography
{
inline constexpr int extraLight = 0;
inline constexpr int light = 1;
inline constexpr int regular = 2;
inline constexpr int medium = 3;

// 0 ExtraLight, 1 Light, 2 Regular, anything else Medium.
juce::Typeface::Ptr getTypeface (int weight);

// size is the point height; tracking is extra space after every glyph in
// units of the size (0.1 adds a tenth of the size).
juce::Font makeFont (float size, int weight, float tracking);

// One line with its baseline at the given y. Centred (horizontallyCentred) or
// right-aligned text is placed by its ink, without the tracking after the last glyph.
void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, float x, float baseline,
               int justification);

// A line laid out once, placed as drawText places it, and drawn as often as
// needed without laying its glyphs out again.
class TextLine
{
public:
    TextLine () = default;
    TextLine (const juce::String& text, const juce::Font& font, float x, float baseline, int justification);

    void draw (juce::Graphics& g) const { glyphs.draw (g); }
    const juce::String& getText () const noexcept { return text; }

private:
    juce::String text;
    juce::GlyphArrangement glyphs;
};

// Width of a line laid out in font, whitespace and every tracking step included.
float lineWidth (const juce::Font& font, const juce::String& text);

// Extra pixels the font puts after every glyph.
float trackingPixels (const juce::Font& font);
} // namespace Typography
