#include "FeedDocument.h"

namespace tessel
{
bool nestsNoDeeperThan (const juce::String& text, int maxDepth)
{
    auto p = text.getCharPointer();
    int depth = 0;
    juce::juce_wchar quote = 0; // the quote that opened the string we are in, or 0

    for (;;)
    {
        const auto c = p.getAndAdvance();

        if (c == 0)
            return true;

        if (quote != 0)
        {
            if (c == '\\')
            {
                // The escaped character never ends the string; an escape
                // cut off by the end of the text ends the scan as it ends
                // the parser.
                if (p.getAndAdvance() == 0)
                    return true;
            }
            else if (c == quote)
            {
                quote = 0;
            }
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
        {
            --depth;
        }
    }
}

juce::var parseFeedDocument (const juce::String& text)
{
    if (! nestsNoDeeperThan (text, maxFeedNesting))
        return {};

    return juce::JSON::parse (text);
}
} // namespace tessel
