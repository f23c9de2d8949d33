#include "controls/BandDisplay.h"
#include "controls/BandDisplayElement.h"

#include "dsp/engine/BandSpecs.h"
#include "editor/Typography.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
constexpr float scaleStrip = 20.0f;
constexpr float grabDistance = 8.0f;
constexpr float minimumSplitRatio = 1.5f;

constexpr std::array<const char*, 7> parameterIds{ ParamIDs::split1, ParamIDs::split2,  ParamIDs::split3,
                                                   ParamIDs::amtLow, ParamIDs::amtBody, ParamIDs::amtMids,
                                                   ParamIDs::amtAir };

juce::String bandName (int band)
{
    return bandSpecs[(size_t)band].name;
}
} // namespace

BandDisplay::BandDisplay (OstrelVeruriProcessor& processorToShow) :
    processor (processorToShow), gridFont (Typography::makeFont (7.5f, Typography::regular, 0.0f)),
    nameFont (Typography::makeFont (10.26f, Typography::medium, 0.084f)),
    rateFont (Typography::makeFont (8.0f, Typography::regular, 0.02f)),
    pillFont (Typography::makeFont (8.0f, Typography::regular, 0.0f))
{
    for (size_t i = 0; i < params.size (); ++i)
        params[i] = processor.apvts.getParameter (parameterIds[i]);

    depthValue = processor.apvts.getRawParameterValue (ParamIDs::depth);
    lushValue = processor.apvts.getRawParameterValue (ParamIDs::lush);
    rateValue = processor.apvts.getRawParameterValue (ParamIDs::rate);
    spreadValue = processor.apvts.getRawParameterValue (ParamIDs::spread);

    // A focus container, so its elements are its children for screen
    // readers; Tab still walks into them from the editor.
    setFocusContainerType (FocusContainerType::focusContainer);
    // A click or drag on the display gives no element the keyboard.
    setMouseClickGrabsKeyboardFocus (false);
    setTitle ("Bands");
    setHelpText ("The four bands and the three splits between them.");
    for (int i = 0; i < numElements; ++i)
    {
        elements[(size_t)i] = std::make_unique<Element> (*this, i);
        addAndMakeVisible (*elements[(size_t)i]);
    }
}

// A host may close the editor while a drag is under way; the gesture it
// opened must still end, or the parameter stays touched in the automation.
BandDisplay::~BandDisplay()
{
    if (auto* param = draggedParameter())
        param->endChangeGesture();
}

juce::Rectangle<float> BandDisplay::plotArea () const
{
    auto w = (float)getWidth ();
    auto h = (float)getHeight ();
    return { plotLeft, plotTop, juce::jmax (w - 2.0f * plotLeft, 0.0f),
             juce::jmax (juce::jmax (h - plotTop, 0.0f) - scaleStrip, 0.0f) };
}

float BandDisplay::xForFrequency (float hz) const
{
    return plotLeft + std::log (hz / 20.0f) / std::log (1000.0f) * plotArea ().getWidth ();
}

float BandDisplay::frequencyForX (float x) const
{
    auto pw = plotArea ().getWidth ();
    // With no plot width every position maps to the left edge.
    auto t = pw > 0.0f ? juce::jlimit (0.0f, 1.0f, (x - plotLeft) / pw) : 0.0f;
    return 20.0f * std::pow (1000.0f, t);
}

float BandDisplay::splitFrequency (int split) const
{
    auto* param = params[(size_t)split];
    const auto& range = param->getNormalisableRange ();
    auto normalised = juce::jlimit (0.0f, 1.0f, param->getValue ());
    return range.snapToLegalValue (range.convertFrom0to1 (normalised));
}

int BandDisplay::splitAt (float x) const
{
    int nearest = -1;
    auto nearestDistance = grabDistance;

    // Strictly nearer only, so the lower divider keeps a tie.
    for (int i = 0; i < numSplits; ++i)
    {
        auto distance = std::abs (x - xForFrequency (splitFrequency (i)));

        if (distance < nearestDistance)
        {
            nearest = i;
            nearestDistance = distance;
        }
    }

    return nearest;
}

int BandDisplay::bandAt (juce::Point<float> position) const
{
    auto plot = plotArea ();

    // The caption strip and the plot, not the frequency scale below.
    if (position.x < plot.getX () || position.x >= plot.getRight () || position.y < 0.0f ||
        position.y >= plot.getBottom ())
        return -1;

    for (int b = 0; b < numSplits; ++b)
        if (position.x <= xForFrequency (splitFrequency (b)))
            return b;

    return numSplits;
}

void BandDisplay::updateHover (juce::Point<float> position)
{
    auto split = splitAt (position.x);
    auto band = split >= 0 ? -1 : bandAt (position);

    if (split == hoverSplit && band == hoverBand)
        return;

    hoverSplit = split;
    hoverBand = band;

    if (split >= 0)
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else if (band >= 0)
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);

    repaint ();
}

juce::RangedAudioParameter* BandDisplay::draggedParameter () const
{
    if (dragSplit >= 0)
        return params[(size_t)dragSplit];

    if (dragBand >= 0)
        return params[(size_t)(firstAmount + dragBand)];

    return nullptr;
}

void BandDisplay::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.position);
}

void BandDisplay::mouseExit (const juce::MouseEvent&)
{
    // A drag in progress goes on outside; only the hover highlight ends.
    hoverSplit = -1;
    hoverBand = -1;
    repaint ();
}

int BandDisplay::elementAt (juce::Point<float> position) const
{
    // Not in the frequency scale below the plot: that strip is the editor's.
    if (const auto split = splitAt (position.x); split >= 0 && position.y >= 0.0f && position.y < plotArea ().getBottom ())
        return split;
    if (const auto band = bandAt (position); band >= 0)
        return firstAmount + band;
    return -1;
}

juce::RangedAudioParameter* BandDisplay::elementParameter (int elementIndex) const
{
    return elementIndex >= 0 && elementIndex < numElements ? params[(size_t)elementIndex] : nullptr;
}

float BandDisplay::limitElementValue (int elementIndex, float plainValue) const
{
    return elementIndex < numSplits ? limitSplit (elementIndex, plainValue) : plainValue;
}

void BandDisplay::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu ())
    {
        // A menu, not a drag: nothing is dragged until the next press.
        dragSplit = dragBand = -1;
        if (const auto index = elementAt (e.position); index >= 0 && onElementMenu)
            onElementMenu (index, e.getScreenPosition ());
        else if (index < 0 && onBackgroundMenu)
            onBackgroundMenu (e.getScreenPosition ());
        return;
    }

    dragSplit = splitAt (e.position.x);
    dragBand = dragSplit >= 0 ? -1 : bandAt (e.position);

    if (auto* param = draggedParameter ())
    {
        param->beginChangeGesture ();

        if (dragBand >= 0)
            dragStartValue = param->getValue ();
    }
}

float BandDisplay::limitSplit (int split, float hz) const
{
    const auto& range = params[(size_t)split]->getNormalisableRange ();

    // Keep a factor 1.5 to both neighbours; when they leave no room the
    // upper limit is applied last and wins.
    if (split > 0)
        hz = juce::jmax (hz, minimumSplitRatio * splitFrequency (split - 1));

    if (split < numSplits - 1)
        hz = juce::jmin (hz, splitFrequency (split + 1) / minimumSplitRatio);

    return hz < range.start ? range.start : juce::jmin (hz, range.end);
}

void BandDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (dragSplit >= 0)
    {
        auto* param = params[(size_t)dragSplit];
        const auto& range = param->getNormalisableRange ();
        const auto hz = limitSplit (dragSplit, frequencyForX (e.position.x));
        param->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (hz)));
    }
    else if (dragBand >= 0)
    {
        auto* param = params[(size_t)(firstAmount + dragBand)];
        const auto& range = param->getNormalisableRange ();
        auto travel = plotArea ().getHeight () * amountLift;

        // Without a plot there is no travel to scale the drag by.
        if (travel > 0.0f)
        {
            auto dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
            auto amount = juce::jlimit (0.0f, 1.0f, dragStartValue + (float)-dy / travel);
            param->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (amount)));
        }
    }
    else
    {
        return;
    }

    repaint ();
}

void BandDisplay::mouseUp (const juce::MouseEvent& e)
{
    if (auto* param = draggedParameter ())
        param->endChangeGesture ();

    dragSplit = -1;
    dragBand = -1;
    updateHover (e.position);
    repaint ();
}

void BandDisplay::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu ())
        return;

    juce::RangedAudioParameter* target = nullptr;

    if (auto split = splitAt (e.position.x); split >= 0)
        target = params[(size_t)split];
    else if (auto band = bandAt (e.position); band >= 0)
        target = params[(size_t)(firstAmount + band)];

    if (target == nullptr)
        return;

    target->beginChangeGesture ();
    target->setValueNotifyingHost (target->getDefaultValue ());
    target->endChangeGesture ();
    repaint ();
}

juce::String BandDisplay::getTooltip ()
{
    if (dragSplit >= 0 || dragBand >= 0)
        return {};

    if (hoverSplit >= 0)
        return "Drag to move the split between " + bandName (hoverSplit) + " and " + bandName (hoverSplit + 1) +
               ". Double-click to reset.";

    if (hoverBand >= 0)
        return "Drag up or down to set how much chorus " + bandName (hoverBand) + " gets. Double-click to reset.";

    return {};
}
