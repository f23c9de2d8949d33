/*
 * Joins one host parameter, a child slider and two lines of text into a rotary knob. The slider
 * attachment carries values both ways between slider and parameter, and a change of the slider
 * runs updateValueText, which renews the text, its layout and what a screen reader is told. Keys
 * act on the parameter rather than the slider and come back by the same path. Popup clicks, on the
 * dial or beside it, end in onMenuRequest.
 */
#include "controls/Knob.h"

#include "controls/ParameterAccess.h"
#include "editor/Palette.h"
#include "editor/Typography.h"

Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& caption,
            bool isLarge, juce::Colour accent) :
    parameter (state.getParameter (parameterID)),
    large (isLarge)
{
    // An unknown ID gives null. The assertion stops debug builds only, so each use below tests the
    // pointer again.
    jassert (parameter != nullptr);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Angles run clockwise from twelve o'clock: 216 to 504 degrees, a sweep of 288 with the middle
    // position at the top and a gap of 72 at the bottom.
    slider.setRotaryParameters (1.2f * juce::MathConstants<float>::pi, 2.8f * juce::MathConstants<float>::pi, true);
    slider.setMouseDragSensitivity (220);
    slider.setVelocityBasedMode (false);

    if (parameter != nullptr)
    {
        // The default is normalised, while the slider works in the parameter's own units: 0.5 on a
        // linear range of 0 to 200 becomes 100.
        const auto& range = parameter->getNormalisableRange();
        const auto d = juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue());
        slider.setDoubleClickReturnValue (true, range.snapToLegalValue (range.convertFrom0to1 (d)));
    }

    slider.setPopupDisplayEnabled (false, false, nullptr, 2000);
    // Read back by OstrelLookAndFeel::drawRotarySlider, so the key must match there.
    slider.getProperties().set ("accent", (int) accent.getARGB());
    addAndMakeVisible (slider);

    radius = large ? 25.0f : 15.0f;
    label = caption;
    labelColour = (accent == Palette::bloom || accent == Palette::accent) ? Palette::text : accent;

    // Building the attachment loads the parameter's range and value into the slider. onValueChange
    // is not set yet at that point, hence the explicit updateValueText below.
    if (parameter != nullptr)
        attachment =
            std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);

    slider.onValueChange = [this] { updateValueText(); };
    // onMenuRequest is tested at each click, not here, because the owner can only set it once the
    // knob exists.
    slider.onPopupMenuClick = [this] (const juce::MouseEvent& e)
    {
        if (onMenuRequest)
            onMenuRequest (e.getScreenPosition());
    };
    updateValueText();

    // The knob, not its slider, takes focus and speaks for it; a click does
    // not take it, so after mouse work every key still goes to the host.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    slider.setWantsKeyboardFocus (false);
    // A click on the dial would otherwise hand the keyboard up to the knob.
    slider.setMouseClickGrabsKeyboardFocus (false);
    slider.setAccessible (false);
    if (parameter != nullptr)
        setTitle (parameter->getName (64));
}

// Members are destroyed in reverse order, so the attachment, declared after the slider, lets go of
// it while it still exists. Keep that order.
Knob::~Knob() = default;

void KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    // Decided once at the press. Drag and release follow it even if the modifier key changes
    // meanwhile, so the slider never gets half a gesture.
    inPopupClick = e.mods.isPopupMenu() && onPopupMenuClick != nullptr;
    if (inPopupClick)
        onPopupMenuClick (e);
    else
        juce::Slider::mouseDown (e);
}

void KnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! inPopupClick)
        juce::Slider::mouseDrag (e);
}

void KnobSlider::mouseUp (const juce::MouseEvent& e)
{
    if (! inPopupClick)
        juce::Slider::mouseUp (e);
    inPopupClick = false;
}

void KnobSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Keeps a quick second popup click from resetting the value to its default.
    if (! e.mods.isPopupMenu())
        juce::Slider::mouseDoubleClick (e);
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    // Gets the clicks beside the dial, on the caption or the value; the slider takes those within
    // its own bounds.
    if (e.mods.isPopupMenu() && onMenuRequest)
        onMenuRequest (e.getScreenPosition());
}

juce::Rectangle<int> Knob::valueTextArea() const
{
    // For a radius of 25 the strip starts 37.5 below the dial's centre and ends at 55.5, around
    // the value line that layOutTexts puts at 50.5.
    const auto centre = slider.getBounds().toFloat().getCentre();
    return juce::Rectangle<float> (0.0f, centre.y + radius * 1.42f + 2.0f, (float) getWidth(), 18.0f).toNearestInt();
}

void Knob::updateValueText()
{
    if (parameter != nullptr)
    {
        const auto& range = parameter->getNormalisableRange();
        const auto v = (float) slider.getValue();
        valueText = parameter->getText (range.convertTo0to1 (range.snapToLegalValue (v)), 32);
    }

    layOutTexts();
    repaint();

    // Host automation gets here too, as the attachment moves the slider for it.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void Knob::resized()
{
    const auto h = (float) getHeight();
    const auto w = (float) getWidth();

    // Caption and value take their heights first and the dial gets the rest. A large knob only 30
    // high gives 20, 10 and 0, never a negative height.
    const auto top = juce::jmin (h, large ? 20.0f : 16.0f);
    const auto rest = h - top;
    const auto bottom = juce::jmin (rest, large ? 18.0f : 15.0f);
    const auto middle = rest - bottom;

    // The look and feel divides by the same 1.42 to get the radius back. A radius of 25 gives a
    // square of 74, one of 15 gives 46.
    const auto side = 2.0f * std::ceil (radius * 1.42f) + 2.0f;
    const auto sideInt = juce::roundToInt (side);

    slider.setBounds (juce::roundToInt (w * 0.5f - side * 0.5f), juce::roundToInt (top + middle * 0.5f - side * 0.5f),
                      sideInt, sideInt);
    layOutTexts();
}

void Knob::layOutTexts()
{
    const auto centre = slider.getBounds().toFloat().getCentre();
    const auto baseSize = radius < 20.0f ? 8.2f : (radius < 40.0f ? 9.5f : 11.0f);

    // laidOutRadius starts at 0, so the first call counts as moved. After that a line is rebuilt
    // only if its place or its text has changed.
    const auto moved = centre != laidOutCentre || radius != laidOutRadius;
    laidOutCentre = centre;
    laidOutRadius = radius;

    if (moved || captionLine.getText() != label)
        captionLine =
            Typography::TextLine (label, Typography::makeFont (baseSize * 1.14f, Typography::medium, 0.056f), centre.x,
                                  centre.y - radius * 1.42f - 8.0f, juce::Justification::horizontallyCentred);

    if (moved || valueLine.getText() != valueText)
        valueLine = Typography::TextLine (valueText, Typography::makeFont (baseSize * 1.12f, Typography::regular, 0.0f),
                                          centre.x, centre.y + radius * 1.42f + 15.0f,
                                          juce::Justification::horizontallyCentred);
}

namespace
{
// Adds the dial's tooltip as help, read when asked for, since the slider itself is hidden from
// screen readers. The value text comes from the knob, so it agrees with what is painted.
class KnobAccessibility final : public juce::AccessibilityHandler
{
public:
    KnobAccessibility (Knob& knobToShow, juce::RangedAudioParameter& parameter) :
        juce::AccessibilityHandler (knobToShow, juce::AccessibilityRole::slider, {},
                                    { std::make_unique<ParameterAccess::ValueInterface> (
                                        parameter, [&knobToShow] { return knobToShow.getValueText(); }) }),
        knob (knobToShow)
    {
    }

    juce::String getHelp () const override { return knob.slider.getTooltip(); }

private:
    Knob& knob;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> Knob::createAccessibilityHandler()
{
    // Without a parameter there is no value to offer, so the knob reports no slider role.
    if (parameter == nullptr)
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::unspecified);

    return std::make_unique<KnobAccessibility> (*this, *parameter);
}

// Returning false leaves the key to the parent component.
bool Knob::keyPressed (const juce::KeyPress& key)
{
    if (ParameterAccess::isMenuKey (key) && onMenuRequest)
    {
        onMenuRequest (std::nullopt);
        return true;
    }

    // Not while the dial is being dragged: the drag's gesture is open.
    return parameter != nullptr && ! slider.isMouseButtonDown() && ParameterAccess::applyKey (*parameter, key);
}

void Knob::focusGained (FocusChangeType cause)
{
    focusRing = cause == focusChangedByTabKey;
    repaint();
}

void Knob::focusLost (FocusChangeType)
{
    focusRing = false;
    repaint();
}

void Knob::paint (juce::Graphics& g)
{
    // Just outside the dial's square, clear of the caption and the value.
    if (focusRing)
    {
        // Reducing by half the stroke width keeps the ring's outer edge 2 pixels outside the dial.
        const auto ring = slider.getBounds().toFloat().expanded (2.0f);
        g.setColour (Palette::accent);
        g.drawEllipse (ring.reduced (0.75f), 1.5f);
    }

    g.setColour (labelColour);
    captionLine.draw (g);

    g.setColour (Palette::text.withAlpha ((juce::uint8) 0xe0));
    valueLine.draw (g);
}
