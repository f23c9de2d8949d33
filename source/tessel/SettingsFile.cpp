/*
 * Decides where a named settings file lives and how it is saved. settingsFile takes its folder,
 * name and suffix from settingsOptions, so both describe the same file.
 */
#include "tessel/SettingsFile.h"

namespace tessel
{
juce::PropertiesFile::Options settingsOptions (const juce::String& name)
{
    juce::PropertiesFile::Options options;
    options.applicationName = name;
    options.filenameSuffix = ".settings";
    options.folderName = JucePlugin_Manufacturer;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // A changed value is written about three seconds later unless the owner calls saveIfNeeded
    // first.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File settingsFile (const juce::String& name)
{
    const auto options = settingsOptions (name);

#if JUCE_LINUX || JUCE_BSD
    // Settings belong under the XDG configuration folder on Linux, not in a
    // new visible folder in the home directory.
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // An unset or relative XDG_CONFIG_HOME falls back to ~/.config, since juce::File needs an
    // absolute path.
    const auto base = configHome.startsWithChar ('/')
                          ? juce::File (configHome)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");

    // withFileExtension replaces what follows a last dot, so a name should not contain one.
    return base.getChildFile (options.folderName)
        .getChildFile (options.applicationName)
        .withFileExtension (options.filenameSuffix);
#else
    return options.getDefaultFile();
#endif
}
} // namespace tessel
