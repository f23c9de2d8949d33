#include "editor/EditorPainting.h"

#include "editor/Palette.h"
#include "editor/Typography.h"

namespace EditorPainting
{
juce::Colour atAlpha (juce::Colour colour, float fraction)
{
    return colour.withAlpha (fraction);
}

float drawTitle (juce::Graphics& g, float x, float baseline, const std::vector<TitleRun>& runs, float size)
{
    const auto font = Typography::makeFont (size, Typography::extraLight, 0.42f);
    const auto tracking = Typography::trackingPixels (font);

    for (size_t i = 0; i < runs.size (); ++i)
    {
        g.setColour (runs[i].colour);

        juce::GlyphArrangement glyphs;
        glyphs.addCurtailedLineOfText (font, runs[i].text, 0.0f, 0.0f, 1.0e10f, false);
        glyphs.moveRangeOfGlyphs (0, -1, x, baseline);
        glyphs.draw (g);

        x += juce::jmax (0.0f, Typography::lineWidth (font, runs[i].text) - tracking) + tracking;

        if (i + 1 < runs.size ())
            x += 0.41f * size;
    }

    return x;
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> r, const Theme& theme, const juce::String& title,
                float cornerSize)
{
    // Three layers add up to a soft shadow, darkest near the panel.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8)0x1e));
    for (const auto s : { 6.0f, 4.0f, 2.0f })
        g.fillRoundedRectangle (r.getX () - s, r.getY () + 3.5f - s, juce::jmax (0.0f, r.getWidth () + 2.0f * s),
                                juce::jmax (0.0f, r.getHeight () + 2.0f * s), cornerSize + s);

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8)0x16), 0.0f, r.getY (),
                                             juce::Colours::white.withAlpha ((juce::uint8)0x0a), 0.0f, r.getBottom (),
                                             false));
    g.fillRoundedRectangle (r, cornerSize);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x1c));
    g.drawRoundedRectangle (r.getX () + 0.45f, r.getY () + 0.45f, juce::jmax (0.0f, r.getWidth () - 0.9f),
                            juce::jmax (0.0f, r.getHeight () - 0.9f), cornerSize, 0.9f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x1a));
    g.fillRect (r.getX () + cornerSize, r.getY () + 1.0f, r.getWidth () - 2.0f * cornerSize, 1.0f);

    if (title.isNotEmpty ())
    {
        g.setColour (theme.text.withAlpha ((juce::uint8)0xcc));
        Typography::drawText (g, title, Typography::makeFont (9.69f, Typography::medium, 0.126f), r.getX () + 14.0f,
                              r.getY () + 18.0f, juce::Justification::left);
    }
}

void drawActivityLight (juce::Graphics& g, juce::Point<float> centre, float level)
{
    drawActivityRing (g, centre);
    drawActivityGlow (g, makeActivityDiscs (centre), level);
}

void drawActivityRing (juce::Graphics& g, juce::Point<float> centre)
{
    g.setColour (Palette::bloom.withAlpha ((juce::uint8)0x59));
    g.drawEllipse (centre.x - 9.0f, centre.y - 9.0f, 18.0f, 18.0f, 1.0f);
}

ActivityDiscs makeActivityDiscs (juce::Point<float> centre)
{
    ActivityDiscs discs;
    discs.glow.addEllipse (centre.x - 7.0f, centre.y - 7.0f, 14.0f, 14.0f);
    discs.core.addEllipse (centre.x - 4.5f, centre.y - 4.5f, 9.0f, 9.0f);
    return discs;
}

void drawActivityGlow (juce::Graphics& g, const ActivityDiscs& discs, float level)
{
    if (level > 0.0f)
    {
        g.setColour (atAlpha (Palette::bloom, level * 0.18f));
        g.fillPath (discs.glow);
    }

    g.setColour (Palette::bloom.withMultipliedAlpha (0.35f + 0.65f * juce::jlimit (0.0f, 1.0f, level)));
    g.fillPath (discs.core);
}

void drawWordmark (juce::Graphics& g, juce::Rectangle<float> bounds, const Theme& theme)
{
    const auto base = bounds.getY () + bounds.getHeight () - 30.0f;

    g.setColour (theme.accent.withAlpha ((juce::uint8)0x35));
    g.fillRect (36.0f, base - 4.0f, bounds.getWidth () - 72.0f, 1.0f);

    drawMark (g, 40.0f, base + 3.0f, 22.0f, theme.text, Palette::mark, 1.4f);

    const auto nameFont = Typography::makeFont (9.5f, Typography::regular, 0.28f);
    g.setColour (theme.text);
    Typography::drawText (g, "TAMROW", nameFont, 70.0f, base + 17.0f, juce::Justification::left);

    const auto tracking = Typography::trackingPixels (nameFont);
    auto inkWidth = [&] (const juce::String& s)
    { return juce::jmax (0.0f, Typography::lineWidth (nameFont, s) - tracking); };
    const auto x2 = 70.0f + inkWidth ("TAMROW") + tracking + 0.6f * inkWidth ("A");

    g.setColour (Palette::mark);
    Typography::drawText (g, "AUDIO", Typography::makeFont (9.5f, Typography::light, 0.28f), x2, base + 17.0f,
                          juce::Justification::left);
}

void drawMark (juce::Graphics& g, float x, float y, float size, juce::Colour zigzagColour, juce::Colour curveColour,
               float thickness)
{
    // Designed in a 96-unit square; the design point (2, 16) lands on (x, y).
    const auto s = size / 96.0f;
    const juce::AffineTransform transform (s, 0.0f, x - 2.0f * s, 0.0f, s, y - 16.0f * s);
    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path zigzag;
    zigzag.startNewSubPath (4.0f, 24.0f);
    zigzag.lineTo (19.0f, 44.0f);
    zigzag.lineTo (34.0f, 26.0f);
    zigzag.lineTo (49.0f, 46.0f);
    zigzag.lineTo (64.0f, 28.0f);
    zigzag.lineTo (79.0f, 48.0f);
    zigzag.lineTo (92.0f, 30.0f);

    juce::Path curve;
    curve.startNewSubPath (92.0f, 30.0f);
    curve.cubicTo (96.0f, 58.0f, 70.0f, 68.0f, 44.0f, 70.0f);
    curve.cubicTo (22.0f, 72.0f, 10.0f, 82.0f, 20.0f, 92.0f);

    g.setColour (zigzagColour);
    g.strokePath (zigzag, stroke, transform);
    g.setColour (curveColour);
    g.strokePath (curve, stroke, transform);
}
} // namespace EditorPainting
