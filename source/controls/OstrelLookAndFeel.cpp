#include "controls/OstrelLookAndFeel.h"
#include "controls/PromptField.h"

#include "editor/Palette.h"
#include "editor/Typography.h"

namespace
{
struct KnobColours
{
    juce::Colour track;
    juce::Colour body;
};

constexpr float tooltipMaxWidth = 340.0f;

juce::Colour withAlphaByte (juce::Colour c, int alpha)
{
    return c.withAlpha ((juce::uint8)juce::jlimit (0, 255, alpha));
}

juce::Colour scaled (juce::Colour c, float alphaScale)
{
    return withAlphaByte (c, juce::jmin (255, juce::roundToInt ((float)c.getAlpha () * alphaScale)));
}

void paintRotaryKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float position, float startAngle,
                      float endAngle, juce::Colour accent, const KnobColours& colours, float alphaScale)
{
    const auto cx = bounds.getX () + bounds.getWidth () * 0.5f;
    const auto cy = bounds.getY () + bounds.getHeight () * 0.5f;
    const auto r = juce::jmin (bounds.getWidth (), bounds.getHeight ()) * 0.5f / 1.42f;
    const auto angle = startAngle + position * (endAngle - startAngle);

    const auto arcRadius = 1.16f * r;
    const juce::PathStrokeType arcStroke (juce::jmax (0.07f * r, 1.6f), juce::PathStrokeType::curved,
                                          juce::PathStrokeType::rounded);

    auto strokeArc = [&] (float from, float to, juce::Colour colour)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arc, arcStroke);
    };

    strokeArc (startAngle, endAngle, scaled (colours.track, alphaScale));

    if (position > 0.005f)
        strokeArc (startAngle, angle, scaled (accent, alphaScale));

    const auto bodyDiameter = 2.0f * (r - 2.0f);
    const auto x0 = cx - bodyDiameter * 0.5f;
    const auto y0 = cy - bodyDiameter * 0.5f;

    // Three overlapping translucent layers darken towards the body.
    const auto shadowStep = juce::jmax (0.05f * r, 1.0f);
    g.setColour (scaled (withAlphaByte (juce::Colours::black, 0x21), alphaScale));
    for (int i = 3; i >= 1; --i)
    {
        const auto shadowRadius = juce::jmax (0.0f, (r - 2.0f) + (float)i * shadowStep);
        g.fillEllipse (cx - shadowRadius, cy + 0.07f * r - shadowRadius, 2.0f * shadowRadius, 2.0f * shadowRadius);
    }

    const auto bodyAlpha = (float)colours.body.getAlpha ();
    const auto top =
        scaled (withAlphaByte (colours.body, juce::jmin (255, juce::roundToInt (bodyAlpha * 3.0f))), alphaScale);
    const auto bottom =
        scaled (withAlphaByte (colours.body, juce::jmin (255, juce::roundToInt (bodyAlpha * 0.5f))), alphaScale);
    g.setGradientFill (juce::ColourGradient (top, cx, y0, bottom, cx, y0 + bodyDiameter, false));
    g.fillEllipse (x0, y0, bodyDiameter, bodyDiameter);

    const auto rimSize = juce::jmax (bodyDiameter - 1.0f, 0.0f);
    g.setColour (scaled (withAlphaByte (juce::Colours::white, 0x1c), alphaScale));
    g.drawEllipse (x0 + 0.5f, y0 + 0.5f, rimSize, rimSize, 0.9f);

    const auto dotRadius = juce::jmax (0.11f * r, 2.0f);
    const auto dotDistance = 0.68f * (r - 2.0f);
    const auto dotX = cx + dotDistance * std::sin (angle);
    const auto dotY = cy - dotDistance * std::cos (angle);
    g.setColour (scaled (accent, alphaScale));
    g.fillEllipse (dotX - dotRadius, dotY - dotRadius, 2.0f * dotRadius, 2.0f * dotRadius);
}

void paintPillButton (juce::Graphics& g, juce::Rectangle<float> bounds, bool on, bool highlighted, bool down,
                      juce::Colour accent, float cornerRadius)
{
    bounds = bounds.reduced (1.0f);
    const auto corner = cornerRadius >= 0.0f ? cornerRadius : bounds.getHeight () * 0.5f;

    g.setColour (on ? withAlphaByte (accent, 0x29) : withAlphaByte (juce::Colours::white, 0x0d));
    g.fillRoundedRectangle (bounds, corner);

    if (down || highlighted)
    {
        const auto overlay = juce::roundToInt ((down ? 0.06f : 0.03f) * 255.0f);
        g.setColour (withAlphaByte (juce::Colours::white, overlay));
        g.fillRoundedRectangle (bounds, corner);
    }

    if (on)
        g.setColour (accent);
    else
        g.setColour (withAlphaByte (juce::Colours::white, juce::roundToInt ((highlighted ? 0.26f : 0.18f) * 255.0f)));

    g.drawRoundedRectangle (bounds.getX () + 0.5f, bounds.getY () + 0.5f, juce::jmax (bounds.getWidth () - 1.0f, 0.0f),
                            juce::jmax (bounds.getHeight () - 1.0f, 0.0f), corner, 1.0f);

    g.setColour (on ? accent : withAlphaByte (juce::Colours::white, 0x24));
    g.fillEllipse (bounds.getX () + 12.0f - 3.0f, bounds.getCentreY () - 3.0f, 6.0f, 6.0f);
}

juce::TextLayout makeTooltipLayout (const juce::String& text, float maxWidth)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::centredLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setLineSpacing (2.0f);
    attributed.append (text, Typography::makeFont (11.0f, Typography::regular, 0.0f), Palette::text);

    juce::TextLayout layout;
    layout.createLayout (attributed, maxWidth, 1.0e7f);
    return layout;
}
} // namespace

OstrelLookAndFeel::OstrelLookAndFeel ()
{
    setColour (juce::Label::textColourId, Palette::text);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::TooltipWindow::backgroundColourId, Palette::background.withAlpha ((juce::uint8)0xf2));
    setColour (juce::TooltipWindow::outlineColourId, Palette::bloom.withAlpha ((juce::uint8)0x73));
    setColour (juce::TooltipWindow::textColourId, Palette::text);

    // The editor's menus, value fields and dialogs.
    setColour (juce::PopupMenu::backgroundColourId, Palette::panelDeep);
    setColour (juce::PopupMenu::textColourId, Palette::text);
    setColour (juce::PopupMenu::headerTextColourId, Palette::textDim);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accent.withAlpha ((juce::uint8)0x38));
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::textBright);
    setColour (juce::TextEditor::backgroundColourId, Palette::panelDeep);
    setColour (juce::TextEditor::textColourId, Palette::textBright);
    setColour (juce::TextEditor::highlightColourId, Palette::accent.withAlpha ((juce::uint8)0x55));
    setColour (juce::TextEditor::highlightedTextColourId, Palette::textBright);
    setColour (juce::TextEditor::outlineColourId, Palette::accent.withAlpha ((juce::uint8)0x59));
    setColour (juce::TextEditor::focusedOutlineColourId, Palette::accent);
    setColour (juce::CaretComponent::caretColourId, Palette::accent);
}

juce::Font OstrelLookAndFeel::getPopupMenuFont ()
{
    return Typography::makeFont (13.0f, Typography::regular, 0.02f);
}

void OstrelLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, (float)width, (float)height);
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (Palette::bloom.withAlpha ((juce::uint8)0x40));
    g.drawRect (bounds, 1.0f);
}

void OstrelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, (float)width, (float)height), 4.0f);
}

void OstrelLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A field holding text the plug-in refused says so in its outline.
    const auto refused = PromptField::isRefused (editor);
    const auto colour = refused ? Palette::warning
                                : editor.findColour (editor.hasKeyboardFocus (true) ? juce::TextEditor::focusedOutlineColourId
                                                                                    : juce::TextEditor::outlineColourId);
    g.setColour (colour);
    g.drawRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, (float)width, (float)height).reduced (0.75f), 4.0f,
                            refused ? 2.0f : 1.5f);
}

void OstrelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    paintPillButton (g, juce::Rectangle<float> (0.0f, 0.0f, (float)button.getWidth (), (float)button.getHeight ()),
                     button.getToggleState (), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown, Palette::bloom,
                     -1.0f);
}

void OstrelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    constexpr float lampRoom = 14.0f;
    const auto width = (float)button.getWidth ();

    g.setColour (button.getToggleState () ? Palette::textBright : Palette::textDim);
    Typography::drawText (g, button.getButtonText (), Typography::makeFont (9.69f, Typography::medium, 0.07f),
                          lampRoom + (width - lampRoom) * 0.5f, (float)button.getHeight () * 0.5f + 3.06f,
                          juce::Justification::horizontallyCentred);
}

juce::Font OstrelLookAndFeel::getLabelFont (juce::Label& label)
{
    return label.getFont ();
}

void OstrelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                          juce::Slider& slider)
{
    auto accent = Palette::bloom;
    if (const auto* stored = slider.getProperties ().getVarPointer ("accent"))
        accent = juce::Colour ((juce::uint32) (int)*stored);

    paintRotaryKnob (g, juce::Rectangle<int> (x, y, width, height).toFloat (), sliderPosProportional, rotaryStartAngle,
                     rotaryEndAngle, accent, { juce::Colour (0x1affffff), juce::Colour (0x0effffff) }, 1.0f);
}

juce::Rectangle<int> OstrelLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    const auto layout = makeTooltipLayout (tipText, tooltipMaxWidth);
    const auto w = (int)std::ceil (layout.getWidth () + 24.0f);
    const auto h = (int)std::ceil (layout.getHeight () + 14.0f);

    const auto x = screenPos.x > parentArea.getCentreX () ? screenPos.x - w - 12 : screenPos.x + 24;
    const auto y = screenPos.y > parentArea.getCentreY () ? screenPos.y - h - 6 : screenPos.y + 6;

    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void OstrelLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = (float)width;
    const auto h = (float)height;

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 6.0f, 1.0f);

    makeTooltipLayout (text, tooltipMaxWidth)
        .draw (g, { 12.0f, 7.0f, juce::jmax (w - 24.0f, 0.0f), juce::jmax (h - 14.0f, 0.0f) });
}
