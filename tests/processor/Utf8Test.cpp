#include "processor/Utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST (Utf8, acceptsWellFormedTextAndRefusesEverythingElse)
{
    struct Case
    {
        std::string bytes;
        bool valid;
    };

    const Case cases[] = {
        { "", true },
        { "plain ASCII {\"a\": [1]}", true },
        { "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB8", true }, // two, three and four bytes
        { "\xF4\x8F\xBF\xBF", true },                                // U+10FFFF
        { std::string ("a\0b", 3), true },                           // a zero byte is ASCII
        { "\xFF", false },
        { "abc\xF7", false }, // a lead byte cut off by the end
        { "\xC3", false },
        { "\xE2\x82", false },
        { "\xC3(", false },            // no continuation
        { "\x80", false },             // a continuation without a lead
        { "\xC0\xBC", false },         // overlong "<"
        { "\xC1\x9B", false },         // overlong "["
        { "\xE0\x80\xBC", false },     // overlong, three bytes
        { "\xF0\x80\x80\xBC", false }, // overlong, four bytes
        { "\xED\xA0\x80", false },     // a UTF-16 surrogate
        { "\xF4\x90\x80\x80", false }, // above U+10FFFF
        { "\xF8\x88\x80\x80\x80", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << ::testing::PrintToString (c.bytes);
}
