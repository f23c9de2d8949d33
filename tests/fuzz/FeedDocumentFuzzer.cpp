// Any bytes as the body of a fetched feed document, through the update
// check's own handling (the network is not involved). After every input: a
// body that is not taken stores nothing and changes neither text the version
// tag shows; a body that is taken is stored verbatim; the version shown is
// empty or newer than ours, and the downloads address empty or one the tag
// may open.
#include "FrameworkSupport.h"

#include <tessel/DownloadAddress.h>
#include <tessel/UpdateCheck.h>

#include <memory>

namespace
{
// Lives until the process ends, never destroyed after the framework.
tessel::UpdateCheck* check = nullptr;

juce::String storedList ()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    return juce::PropertiesFile (tessel::UpdateCheck::getSettingsFile(), options).getValue ("list");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    startFramework();
    // The check reads the stored list and makes no fetch: the last attempt
    // is recent and no address overrides the built-in one.
    ::unsetenv ("TESSEL_UPDATE_URL");

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    juce::PropertiesFile settings (tessel::UpdateCheck::getSettingsFile(), options);
    settings.setValue ("lastAttempt", juce::String (juce::Time::currentTimeMillis()));
    settings.setValue ("list", R"({"Ostrel Veruri": "0.5.9", "download": "https://tamrow-audio.example/downloads"})");
    FUZZ_CHECK (settings.save(), "the settings file is written");

    check = new tessel::UpdateCheck ("http://127.0.0.1:9/versions.json");
    FUZZ_CHECK (! check->isThreadRunning(), "no fetch is made");
    FUZZ_CHECK (check->getAvailableVersion() == "0.5.9", "the stored list is read");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto versionBefore = check->getAvailableVersion();
    const auto downloadBefore = check->getDownloadUrl();
    const auto listBefore = storedList();

    const juce::MemoryBlock body (data, size);
    const auto taken = check->takeFetchedDocument (body);
    const auto version = check->getAvailableVersion();
    const auto download = check->getDownloadUrl();

    if (! taken)
    {
        FUZZ_CHECK (version == versionBefore && download == downloadBefore, "a failed fetch changed what is shown");
        FUZZ_CHECK (storedList() == listBefore, "a failed fetch changed the stored list");
        return 0;
    }

    FUZZ_CHECK (storedList() == juce::String::createStringFromData (data, (int) size),
                "a taken feed is stored verbatim");
    FUZZ_CHECK (version.isEmpty() || tessel::isNewerVersion (version, JucePlugin_VersionString), "shown version");
    FUZZ_CHECK (download.isEmpty() || tessel::isSafeDownloadAddress (download), "shown downloads address");
    return 0;
}
