#pragma once

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstdlib>
#include <unistd.h>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace juce
{
// Readable failure messages for texts and optional texts.
inline void PrintTo (const String& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
} // namespace juce

namespace tessel::testing
{
// `part` written `times` times over: documents nested by the hundred thousand.
inline std::string repeated (const std::string& part, size_t times)
{
    std::string text;
    text.reserve (part.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += part;
    return text;
}

// Puts HOME and XDG_CONFIG_HOME in a fresh temporary folder, clears the feed
// override and keeps the network library off any proxy, restoring all of it
// afterwards. The settings file therefore never lands in a real home folder.
class TesselFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Named for this process: test processes run side by side, and two
        // that picked the same free name raced to create it.
        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("tessel-test-home-" + juce::String ((int) ::getpid()), "", false);
        ASSERT_TRUE (home.createDirectory());
        configHome = home.getChildFile ("config");

        for (const auto* name : { "HOME", "XDG_CONFIG_HOME", "TESSEL_UPDATE_URL", "no_proxy", "NO_PROXY" })
            saved.emplace_back (name, read (name));

        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("TESSEL_UPDATE_URL");
        ::setenv ("no_proxy", "*", 1);
        ::setenv ("NO_PROXY", "*", 1);
    }

    void TearDown() override
    {
        for (const auto& [name, value] : saved)
        {
            if (value.has_value())
                ::setenv (name.c_str(), value->c_str(), 1);
            else
                ::unsetenv (name.c_str());
        }

        home.deleteRecursively();
    }

    // Where the update check's settings belong, worked out from the folder
    // conventions rather than asked of the code under test.
    juce::File expectedSettingsFile() const
    {
        return configHome.getChildFile ("Tamrow Audio").getChildFile ("UpdateCheck.settings");
    }

    static juce::PropertiesFile::Options settingsOptions()
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = -1;
        return options;
    }

    void writeSettings (std::optional<juce::String> lastAttempt, std::optional<juce::String> list) const
    {
        juce::PropertiesFile file (expectedSettingsFile(), settingsOptions());

        if (lastAttempt.has_value())
            file.setValue ("lastAttempt", *lastAttempt);

        if (list.has_value())
            file.setValue ("list", *list);

        ASSERT_TRUE (file.save());
    }

    std::optional<juce::String> readSetting (const juce::String& key) const
    {
        juce::PropertiesFile file (expectedSettingsFile(), settingsOptions());

        if (! file.containsKey (key))
            return {};

        return file.getValue (key);
    }

    juce::File home;
    juce::File configHome;

private:
    static std::optional<std::string> read (const char* name)
    {
        if (const auto* value = std::getenv (name))
            return std::string (value);

        return {};
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};
} // namespace tessel::testing
