#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The named colours every piece of the user interface draws with.
namespace Palette
{
inline const juce::Colour background{ 0xff11141a };
inline const juce::Colour panel{ 0xff222834 };
inline const juce::Colour panelDeep{ 0xff151922 };
inline const juce::Colour text{ 0xffeee7e3 };
inline const juce::Colour textBright{ 0xffe6edf3 };
inline const juce::Colour textDim{ 0xffa0959f };
inline const juce::Colour accent{ 0xff9cc0e0 };
inline const juce::Colour bloom{ 0xffb7d5ea };
inline const juce::Colour mark{ 0xff6fb1bc };
// Outlines typed input the plug-in cannot take.
inline const juce::Colour warning{ 0xffe8907c };

// Band order LOW, BODY, MIDS, AIR.
inline const std::array<juce::Colour, 4> bandColours{ juce::Colour (0xffa49bd6), juce::Colour (0xff86a6de),
                                                      juce::Colour (0xff7cc6cf), juce::Colour (0xffc9e1ea) };
} // namespace Palette
