#include "editor/Typography.h"

#include "BinaryData.h"

#include <array>

namespace Typography
{
namespace
{
juce::GlyphArrangement layOutLine (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, 1.0e10f, false);
    return glyphs;
}
} // namespace

juce::Typeface::Ptr getTypeface (int weight)
{
    // Created together on first use and kept for the life of the module.
    static const std::array<juce::Typeface::Ptr, 4> typefaces{
        juce::Typeface::createSystemTypefaceFor (BinaryData::ReadexProExtraLight_ttf,
                                                 (size_t)BinaryData::ReadexProExtraLight_ttfSize),
        juce::Typeface::createSystemTypefaceFor (BinaryData::ReadexProLight_ttf,
                                                 (size_t)BinaryData::ReadexProLight_ttfSize),
        juce::Typeface::createSystemTypefaceFor (BinaryData::ReadexProRegular_ttf,
                                                 (size_t)BinaryData::ReadexProRegular_ttfSize),
        juce::Typeface::createSystemTypefaceFor (BinaryData::ReadexProMedium_ttf,
                                                 (size_t)BinaryData::ReadexProMedium_ttfSize),
    };

    if (weight >= extraLight && weight <= regular)
        return typefaces[(size_t)weight];

    return typefaces[(size_t)medium];
}

juce::Font makeFont (float size, int weight, float tracking)
{
    auto font = juce::Font (getTypeface (weight)).withPointHeight (size);

    // The framework adds kerning factor x height after each glyph, so this
    // gives size * tracking pixels whatever the typeface's metrics.
    if (tracking != 0.0f)
        font.setExtraKerningFactor (size * tracking / font.getHeight ());

    return font;
}

float trackingPixels (const juce::Font& font)
{
    return font.getExtraKerningFactor () * font.getHeight ();
}

float lineWidth (const juce::Font& font, const juce::String& text)
{
    auto glyphs = layOutLine (font, text);
    return glyphs.getBoundingBox (0, -1, true).getWidth ();
}

void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, float x, float baseline,
               int justification)
{
    auto glyphs = layOutLine (font, text);
    auto inkWidth = juce::jmax (0.0f, glyphs.getBoundingBox (0, -1, true).getWidth () - trackingPixels (font));

    if ((justification & juce::Justification::horizontallyCentred) != 0)
        x -= inkWidth * 0.5f;
    else if ((justification & juce::Justification::right) != 0)
        x -= inkWidth;

    glyphs.moveRangeOfGlyphs (0, -1, x, baseline);
    glyphs.draw (g);
}
} // namespace Typography
