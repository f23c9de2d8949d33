#include "editor/ZoomSetting.h"

#include "tessel/SettingsFile.h"

namespace ZoomSetting
{
namespace
{
constexpr auto settingsName = "Editor";
constexpr auto zoomKey = "zoom";
} // namespace

juce::File file ()
{
    return tessel::settingsFile (settingsName);
}

float load ()
{
    juce::PropertiesFile settings (file(), tessel::settingsOptions (settingsName));
    const auto stored = settings.getValue (zoomKey).trim();
    // Only one of the menu's choices is a zoom; anything else is a damaged file.
    for (const auto choice : choices)
        if (stored == juce::String (choice))
            return choice;
    return 1.0f;
}

void save (float zoom)
{
    juce::PropertiesFile settings (file(), tessel::settingsOptions (settingsName));
    settings.setValue (zoomKey, juce::String (zoom));
    settings.saveIfNeeded();
}
} // namespace ZoomSetting
