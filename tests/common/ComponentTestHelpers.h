#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

// A mouse event on `component` as the framework would deliver it, for
// driving controls through their mouse callbacks with real positions.
inline juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position,
                                        juce::Point<float> mouseDownPosition, juce::ModifierKeys mods = {},
                                        int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             mouseDownPosition,
             now,
             clicks,
             dragged };
}

// `top` composited over `under`, as a paint with alpha gives it.
inline juce::Colour over (juce::Colour under, juce::Colour top)
{
    return under.overlaidWith (top);
}

inline void expectColourNear (juce::Colour seen, juce::Colour expected, int tolerance, const std::string& what)
{
    EXPECT_NEAR (seen.getRed(), expected.getRed(), tolerance) << what;
    EXPECT_NEAR (seen.getGreen(), expected.getGreen(), tolerance) << what;
    EXPECT_NEAR (seen.getBlue(), expected.getBlue(), tolerance) << what;
}
