#include "DownloadAddress.h"

namespace tessel
{
namespace
{
// RFC 3986 unreserved and reserved characters plus '%', without '$': inside
// double quotes the shell expands '$', and '`', '"' and '\' are not URI
// characters at all.
bool isAllowedCharacter (juce::juce_wchar c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;

    return c != 0 && juce::CharPointer_ASCII ("-._~:/?#[]@!&'()*+,;=%").indexOf (c) >= 0;
}
} // namespace

bool isSafeDownloadAddress (const juce::String& address)
{
    const auto schemeEnd = address.indexOf ("://");

    if (schemeEnd <= 0)
        return false;

    const auto scheme = address.substring (0, schemeEnd);

    if (! scheme.equalsIgnoreCase ("http") && ! scheme.equalsIgnoreCase ("https"))
        return false;

    const auto afterScheme = address.substring (schemeEnd + 3);
    const auto authorityEnd = afterScheme.indexOfAnyOf ("/?#");

    if (authorityEnd == 0 || afterScheme.isEmpty())
        return false;

    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isAllowedCharacter (*p))
            return false;

    return true;
}

bool openDownloadPage (const juce::String& address)
{
    if (! isSafeDownloadAddress (address))
        return false;

    return juce::URL (address).launchInDefaultBrowser();
}
} // namespace tessel
