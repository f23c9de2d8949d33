/*
 * Builds fonts from the embedded typefaces and sets single lines of text with them. makeFont()
 * takes its face from getTypeface() and stores the tracking in the font, where trackingPixels()
 * reads it back. TextLine lays its glyphs out at the origin, measures them and moves them into
 * place; drawText() does that anew on each call, so text that is painted often is better kept as a
 * TextLine.
 */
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
    // The huge width keeps any real line from being cut short.
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, 1.0e10f, false);
    return glyphs;
}
} // namespace

namespace
{
// The four embedded weights, parsed once on first use and released when the
// framework shuts down (after the last editor and plug-in instance), before
// static destruction, so the leak detector sees every glyph freed.
class EmbeddedTypefaces final : private juce::DeletedAtShutdown
{
public:
    EmbeddedTypefaces() = default;
    // Clears the static pointer, so nobody is handed the deleted object.
    ~EmbeddedTypefaces() override { clearSingletonInstance(); }

    // Indexed by the weight constants, so the order here must match their values.
    const std::array<juce::Typeface::Ptr, 4> typefaces {
        juce::Typeface::createSystemTypefaceFor (BinaryData::ReadexProExtraLight_ttf,
                                                 (size_t) BinaryData::ReadexProExtraLight_ttfSize),
        juce::Typeface::createSystemTypefaceFor (BinaryData::ReadexProLight_ttf,
                                                 (size_t) BinaryData::ReadexProLight_ttfSize),
        juce::Typeface::createSystemTypefaceFor (BinaryData::ReadexProRegular_ttf,
                                                 (size_t) BinaryData::ReadexProRegular_ttfSize),
        juce::Typeface::createSystemTypefaceFor (BinaryData::ReadexProMedium_ttf,
                                                 (size_t) BinaryData::ReadexProMedium_ttfSize),
    };

    // False allows a new instance after deletion, should an editor open again after a shutdown.
    JUCE_DECLARE_SINGLETON (EmbeddedTypefaces, false)
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)
} // namespace

juce::Typeface::Ptr getTypeface (int weight)
{
    const auto& typefaces = EmbeddedTypefaces::getInstance()->typefaces;

    // Any weight outside this range gives medium instead of a bad index.
    if (weight >= extraLight && weight <= regular)
        return typefaces[(size_t) weight];

    return typefaces[(size_t) medium];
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

TextLine::TextLine (const juce::String& textToShow, const juce::Font& font, float x, float baseline,
                    int justification) :
    text (textToShow), glyphs (layOutLine (font, textToShow))
{
    // The last glyph carries tracking too: at size 9 and tracking 0.2, right-aligned text would
    // end 1.8 pixels early. Empty text would go negative, hence the limit.
    auto inkWidth = juce::jmax (0.0f, glyphs.getBoundingBox (0, -1, true).getWidth () - trackingPixels (font));

    if ((justification & juce::Justification::horizontallyCentred) != 0)
        x -= inkWidth * 0.5f;
    else if ((justification & juce::Justification::right) != 0)
        x -= inkWidth;

    // The glyphs start at (0, 0), so this offset is also their final position.
    glyphs.moveRangeOfGlyphs (0, -1, x, baseline);
}

void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, float x, float baseline,
               int justification)
{
    TextLine (text, font, x, baseline, justification).draw (g);
}
} // namespace Typography
