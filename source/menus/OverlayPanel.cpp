/*
 * Fills a rounded panel, strokes its edge and writes the title on top, in that order because each
 * step paints over the one before.
 */
#include "menus/OverlayPanel.h"

#include "editor/Palette.h"
#include "editor/Typography.h"

void paintOverlayPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title)
{
    g.setColour (Palette::panelDeep);
    g.fillRoundedRectangle (bounds, 8.0f);
    // Half a pixel of inset keeps the one-pixel stroke wholly inside the bounds.
    g.setColour (Palette::bloom.withAlpha ((juce::uint8) 0x59));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);

    g.setColour (Palette::textBright);
    Typography::drawText (g, title.toUpperCase(), Typography::makeFont (10.0f, Typography::medium, 0.16f),
                          bounds.getX() + 16.0f, bounds.getY() + 26.0f, juce::Justification::left);
}
