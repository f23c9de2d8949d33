#include "UpdateCheck.h"

#include "DownloadAddress.h"
#include "FeedDocument.h"
#include "NetworkLibrary.h"
#include "SettingsFile.h"

#include <cstdlib>

#ifndef TESSEL_DEFAULT_FEED_URL
#error "TESSEL_DEFAULT_FEED_URL must be set by the build (OSTREL_UPDATE_FEED_URL)"
#endif

namespace tessel
{
namespace
{
constexpr auto lastAttemptKey = "lastAttempt";
constexpr auto listKey = "list";
constexpr auto overrideVariable = "TESSEL_UPDATE_URL";

juce::PropertiesFile::Options makeSettingsOptions()
{
    return settingsOptions ("UpdateCheck");
}

juce::Array<juce::String> splitVersion (const juce::String& version)
{
    juce::Array<juce::String> components;
    const auto trimmed = version.trim();

    if (trimmed.isEmpty())
        return components;

    for (int start = 0;;)
    {
        const auto dot = trimmed.indexOfChar (start, '.');

        if (dot < 0)
        {
            components.add (trimmed.substring (start));
            return components;
        }

        components.add (trimmed.substring (start, dot));
        start = dot + 1;
    }
}

juce::int64 componentValue (const juce::Array<juce::String>& components, int index)
{
    if (index >= components.size())
        return 0;

    return static_cast<juce::int64> (std::strtoll (components.getReference (index).toRawUTF8(), nullptr, 10));
}
} // namespace

bool isNewerVersion (const juce::String& candidate, const juce::String& current)
{
    const auto a = splitVersion (candidate);
    const auto b = splitVersion (current);

    for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
    {
        const auto x = componentValue (a, i);
        const auto y = componentValue (b, i);

        if (x != y)
            return x > y;
    }

    return false;
}

std::shared_ptr<UpdateCheck> UpdateCheck::getShared()
{
    return getShared (getBuiltInFeedUrl());
}

std::shared_ptr<UpdateCheck> UpdateCheck::getShared (const juce::String& defaultFeedUrl)
{
    static juce::SpinLock holderLock;
    static std::weak_ptr<UpdateCheck> holder;

    const juce::SpinLock::ScopedLockType sl (holderLock);

    if (auto existing = holder.lock())
        return existing;

    auto created = std::make_shared<UpdateCheck> (defaultFeedUrl);
    holder = created;
    return created;
}

juce::String UpdateCheck::getBuiltInFeedUrl()
{
    return TESSEL_DEFAULT_FEED_URL;
}

juce::File UpdateCheck::getSettingsFile()
{
    return settingsFile ("UpdateCheck");
}

UpdateCheck::UpdateCheck (const juce::String& defaultFeedUrl) :
    juce::Thread ("Update check"),
    settings (std::make_unique<juce::PropertiesFile> (getSettingsFile(), makeSettingsOptions()))
{
    const auto overrideUrl = juce::SystemStats::getEnvironmentVariable (overrideVariable, {});
    urlOverridden = overrideUrl.isNotEmpty();
    updateUrl = urlOverridden ? overrideUrl : defaultFeedUrl;

    if (urlOverridden)
    {
        startThread (juce::Thread::Priority::low);
        return;
    }

    applyList (settings->getValue (listKey));

    const auto lastAttempt = settings->getValue (lastAttemptKey).getLargeIntValue();
    const auto now = juce::Time::currentTimeMillis();

    if (now - lastAttempt > minimumInterval || now < lastAttempt)
        startThread (juce::Thread::Priority::low);
}

UpdateCheck::~UpdateCheck()
{
    signalThreadShouldExit();

    {
        const juce::ScopedLock sl (streamLock);

        if (activeStream != nullptr)
            activeStream->cancel();
    }

    stopThread (stopTimeoutMs);
    settings.reset();
}

juce::String UpdateCheck::getAvailableVersion() const
{
    const juce::ScopedLock sl (lock);
    return availableVersion;
}

juce::String UpdateCheck::getDownloadUrl() const
{
    const juce::ScopedLock sl (lock);
    return downloadUrl;
}

void UpdateCheck::applyList (const juce::String& text)
{
    const auto document = parseFeedDocument (text);

    if (document.getDynamicObject() == nullptr)
        return;

    const auto candidate = document.getProperty (JucePlugin_Name, {}).toString();
    auto download = document.getProperty ("download", {}).toString();

    if (! isSafeDownloadAddress (download))
        download.clear();

    const juce::ScopedLock sl (lock);
    availableVersion = isNewerVersion (candidate, JucePlugin_VersionString) ? candidate : juce::String();
    downloadUrl = download;
}

void UpdateCheck::run()
{
    if (! urlOverridden)
    {
        settings->setValue (lastAttemptKey, juce::String (juce::Time::currentTimeMillis()));
        settings->saveIfNeeded();
    }

    const auto body = fetchFeed();

    if (body.has_value() && ! threadShouldExit())
        takeFetchedDocument (*body);
}

bool UpdateCheck::takeFetchedDocument (const juce::MemoryBlock& body)
{
    const auto text = juce::String::createStringFromData (body.getData(), (int) body.getSize());

    if (parseFeedDocument (text).getDynamicObject() == nullptr)
        return false;

    if (! urlOverridden)
    {
        settings->setValue (listKey, text);
        settings->saveIfNeeded();
    }

    applyList (text);
    return true;
}

std::optional<juce::MemoryBlock> UpdateCheck::fetchFeed()
{
    const juce::URL url (updateUrl);

    if (url.isLocalFile())
    {
        if (auto file = url.getLocalFile().createInputStream())
            return readBody (*file);

        return {};
    }

    holdNetworkLibraryUntilUnload();
    juce::WebInputStream stream (url, false);
    stream.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (maxRedirects);

    {
        const juce::ScopedLock sl (streamLock);

        if (threadShouldExit())
            return {};

        activeStream = &stream;
    }

    auto body = [&]() -> std::optional<juce::MemoryBlock>
    {
        if (! stream.connect (nullptr) || stream.isError() || threadShouldExit())
            return {};

        // An error page is a failed fetch even when its body is a JSON object.
        const auto status = stream.getStatusCode();

        if (status < 200 || status > 299)
            return {};

        auto text = readBody (stream);

        if (stream.isError())
            return {};

        return text;
    }();

    const juce::ScopedLock sl (streamLock);
    activeStream = nullptr;
    return body;
}

std::optional<juce::MemoryBlock> UpdateCheck::readBody (juce::InputStream& stream)
{
    // Small reads keep the exit request in view; a feed is a few hundred
    // bytes, so anything past the cap is not a feed.
    constexpr int chunkSize = 4096;
    char chunk[chunkSize];
    juce::MemoryOutputStream body;

    for (;;)
    {
        if (threadShouldExit())
            return {};

        const auto numRead = stream.read (chunk, chunkSize);

        if (numRead <= 0)
            break;

        if (body.getDataSize() + static_cast<size_t> (numRead) > maxBodyBytes)
            return {};

        body.write (chunk, static_cast<size_t> (numRead));
    }

    return body.getMemoryBlock();
}
} // namespace tessel
