/*
 * Gives the band display keyboard and screen-reader access through child elements, one for each
 * split and each band amount. An element finds its parameter by its index in display.params,
 * splits first and bands after them, and new values for a split pass through the display's own
 * limit before they are set. The display lays the elements over its plot and holds ringElement,
 * which the elements' focus callbacks set and paintFocusRing draws from.
 */
#include "controls/BandDisplayElement.h"
#include "controls/ParameterAccess.h"
#include "dsp/engine/BandSpecs.h"
#include "editor/Palette.h"
#include "processor/Parameters.h"

BandDisplay::Element::Element (BandDisplay& owner, int elementIndex) : display (owner), index (elementIndex)
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (true);
    // JUCE reads an order of 0 as none set, so the first element must have 1.
    setExplicitFocusOrder (index + 1);
    setTitle (parameter ().getName (64));
}

juce::RangedAudioParameter& BandDisplay::Element::parameter () const
{
    return *display.params[(size_t)index];
}

juce::String BandDisplay::Element::valueText () const
{
    // As the divider's tag and the parameter show them: "200 Hz", "75%".
    if (index < numSplits)
        return formatFrequency (display.splitFrequency (index));
    return parameter ().getCurrentValueAsText ();
}

float BandDisplay::Element::constrain (float normalised) const
{
    // A split keeps its distance from its neighbours, as when it is dragged.
    if (index >= numSplits)
        return normalised;

    // The limit works in hertz, while keys and screen readers deal in 0 to 1. Snapping comes after
    // the limit, so what goes back is a value the parameter can hold.
    const auto& range = parameter ().getNormalisableRange ();
    const auto hz = display.limitSplit (index, range.convertFrom0to1 (normalised));
    return range.convertTo0to1 (range.snapToLegalValue (hz));
}

std::unique_ptr<juce::AccessibilityHandler> BandDisplay::Element::createAccessibilityHandler ()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::slider, juce::AccessibilityActions{},
        juce::AccessibilityHandler::Interfaces{ std::make_unique<ParameterAccess::ValueInterface> (
            parameter (), [this] { return valueText (); }, [this] (float n) { return constrain (n); }) });
}

bool BandDisplay::Element::keyPressed (const juce::KeyPress& key)
{
    if (ParameterAccess::isMenuKey (key) && display.onElementMenu)
    {
        display.onElementMenu (index, std::nullopt);
        return true;
    }

    // Not while the display is being dragged: the drag's gesture is open.
    if (display.dragSplit >= 0 || display.dragBand >= 0 ||
        ! ParameterAccess::applyKey (parameter (), key, [this] (float n) { return constrain (n); }))
        return false;

    display.repaint ();
    // Null while the component has no native window, so it is tested on each use.
    if (auto* handler = getAccessibilityHandler ())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
    return true;
}

void BandDisplay::Element::focusGained (FocusChangeType cause)
{
    display.showFocusRing (cause == focusChangedByTabKey ? index : -1);
}

void BandDisplay::Element::focusLost (FocusChangeType)
{
    display.showFocusRing (-1);
}

std::unique_ptr<juce::AccessibilityHandler> BandDisplay::createAccessibilityHandler ()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

juce::Component& BandDisplay::element (int index) const
{
    return *elements[(size_t)index];
}

void BandDisplay::resized ()
{
    placeElements ();
}

void BandDisplay::placeElements ()
{
    const auto h = getHeight ();
    // Band b spans edges[b] to edges[b + 1], and split i sits at edges[i + 1]. The zeros are
    // filled in below. The positions follow the split frequencies as well as the size, so they go
    // stale when a split moves until this runs again.
    std::array<int, numSplits + 2> edges{ juce::roundToInt (plotLeft), 0, 0, 0,
                                          juce::roundToInt (plotArea ().getRight ()) };
    for (int i = 0; i < numSplits; ++i)
    {
        edges[(size_t)i + 1] = juce::roundToInt (xForFrequency (splitFrequency (i)));
        // Centred on the divider: one at x = 200 covers 170 to 230.
        elements[(size_t)i]->setBounds (edges[(size_t)i + 1] - 30, 0, 60, h);
    }

    // Two edges can round to the same pixel; the clamp keeps a width from going below 0.
    for (int b = 0; b < numBands; ++b)
        elements[(size_t)(numSplits + b)]->setBounds (edges[(size_t)b], 0,
                                                      juce::jmax (0, edges[(size_t)b + 1] - edges[(size_t)b]), h);
}

void BandDisplay::showFocusRing (int elementIndex)
{
    if (elementIndex != ringElement)
    {
        ringElement = elementIndex;
        repaint ();
    }
}

void BandDisplay::paintFocusRing (juce::Graphics& g, const Frame& frame) const
{
    if (ringElement < 0)
        return;

    g.setColour (Palette::accent);

    // Around the divider's tag, or around the band's part of the plot.
    if (ringElement < numSplits)
    {
        const auto x = frame.edges[(size_t)ringElement + 1];
        const auto pillTop = frame.plot.getBottom () - 26.0f;
        // The corner radius is half the height of 21.5, which makes the ends full half circles,
        // and the ring reaches 28.25 to either side of the divider.
        g.drawRoundedRectangle (x - 28.25f, pillTop - 2.25f, 56.5f, 21.5f, 10.75f, 1.5f);
        return;
    }

    const auto band = (size_t)(ringElement - numSplits);
    const auto left = frame.edges[band];
    const auto width = frame.edges[band + 1] - left;
    // The inset takes 3.5 off the width and the height, so a band of 4 pixels or less has no room
    // for a ring.
    if (width > 4.0f && frame.plot.getHeight () > 4.0f)
        g.drawRoundedRectangle (left + 1.75f, plotTop + 1.75f, width - 3.5f, frame.plot.getHeight () - 3.5f, 4.0f, 1.5f);
}
