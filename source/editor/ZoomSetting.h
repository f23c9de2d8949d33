#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The editor's zoom, remembered for the user in a settings file of the
// editor's own: every editor opened later, of any instance and format, opens
// at it. A missing or damaged file means 100 %.
namespace ZoomSetting
{
inline constexpr std::array<float, 6> choices{ 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f };

float load ();
void save (float zoom);
juce::File file ();
} // namespace ZoomSetting
