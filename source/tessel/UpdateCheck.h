#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

namespace tessel
{
// Compares dotted versions component by component, each read like C's atol;
// a side with fewer components counts the missing ones as 0.
bool isNewerVersion (const juce::String& candidate, const juce::String& current);

// Finds out in the background whether a newer version has been published,
// asking the feed at most once every 20 hours and remembering what it last
// received in a per-user settings file. Shared by all version tags alive.
class UpdateCheck : public juce::Thread
{
public:
    // The instance shared by everyone who holds it; a new one is made (and may
    // start a fetch) when the last holder has let go.
    static std::shared_ptr<UpdateCheck> getShared();

    // As above, but a newly made instance reads the given feed address instead
    // of the built-in one (TESSEL_UPDATE_URL still takes precedence).
    static std::shared_ptr<UpdateCheck> getShared (const juce::String& defaultFeedUrl);

    explicit UpdateCheck (const juce::String& defaultFeedUrl);
    ~UpdateCheck() override;

    juce::String getAvailableVersion() const;
    juce::String getDownloadUrl() const;

    // Takes the product's version and the downloads page from a feed document;
    // text that is not a JSON object, or nests too deeply to be a feed,
    // changes nothing.
    void applyList (const juce::String& text);

    // What the thread does with a fetched response body: a feed document is
    // stored (unless the address is overridden) and applied; anything else is
    // a failed fetch that stores and changes nothing. True when it was taken.
    bool takeFetchedDocument (const juce::MemoryBlock& body);

    void run() override;

    static juce::String getBuiltInFeedUrl();
    static juce::File getSettingsFile();

    static constexpr juce::int64 minimumInterval = 20 * 60 * 60 * 1000;
    static constexpr int stopTimeoutMs = 8000;
    static constexpr int connectionTimeoutMs = 5000;
    static constexpr int maxRedirects = 5;
    static constexpr size_t maxBodyBytes = 1 << 20;

private:
    std::optional<juce::MemoryBlock> fetchFeed();
    std::optional<juce::MemoryBlock> readBody (juce::InputStream& stream);

    std::unique_ptr<juce::PropertiesFile> settings;
    juce::String updateUrl;
    bool urlOverridden = false;

    mutable juce::CriticalSection lock;
    juce::String availableVersion;
    juce::String downloadUrl;

    // The stream being read, so that destruction can abort a slow transfer
    // instead of leaving the thread inside the network library.
    juce::CriticalSection streamLock;
    juce::WebInputStream* activeStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateCheck)
};
} // namespace tessel
