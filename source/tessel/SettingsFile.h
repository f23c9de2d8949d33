#pragma once

#include <juce_data_structures/juce_data_structures.h>

// A per-user settings file of the maker's, one per purpose: under the XDG
// configuration folder on Linux, the framework's user settings folder
// elsewhere, in a folder named after the vendor.
namespace tessel
{
juce::PropertiesFile::Options settingsOptions (const juce::String& name);
juce::File settingsFile (const juce::String& name);
} // namespace tessel
