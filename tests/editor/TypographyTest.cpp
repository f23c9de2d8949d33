#include "editor/Typography.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
struct InkSpan
{
    int left;
    int right; // one past the last inked column
};

// Columns holding any visible ink in a transparent image.
std::optional<InkSpan> inkSpan (const juce::Image& image)
{
    std::optional<InkSpan> span;
    for (int x = 0; x < image.getWidth (); ++x)
        for (int y = 0; y < image.getHeight (); ++y)
            if (image.getPixelAt (x, y).getAlpha () > 40)
            {
                if (!span)
                    span = InkSpan{ x, x + 1 };
                span->right = x + 1;
                break;
            }
    return span;
}

juce::Image drawn (const juce::String& text, const juce::Font& font, float x, int justification)
{
    juce::Image image (juce::Image::ARGB, 400, 60, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    Typography::drawText (g, text, font, x, 40.0f, justification);
    return image;
}
} // namespace

TEST (Typography, weightsPickTheirTypefaceAndOthersFallBackToMedium)
{
    const std::array<const char*, 4> styles{ "ExtraLight", "Light", "Regular", "Medium" };
    for (int weight = 0; weight < 4; ++weight)
    {
        ASSERT_NE (Typography::getTypeface (weight), nullptr);
        EXPECT_EQ (Typography::getTypeface (weight)->getName (), "Readex Pro");
        EXPECT_EQ (Typography::getTypeface (weight)->getStyle (), styles[(size_t)weight]);
    }

    for (const auto weight : { 4, 7, -1, -100 })
        EXPECT_EQ (Typography::getTypeface (weight), Typography::getTypeface (Typography::medium)) << weight;

    // Created once: later calls hand out the same typeface.
    EXPECT_EQ (Typography::getTypeface (Typography::light), Typography::getTypeface (Typography::light));
}

TEST (Typography, fontsHaveTheRequestedPointHeight)
{
    for (const auto size : { 8.0f, 9.69f, 34.0f })
    {
        const auto font = Typography::makeFont (size, Typography::regular, 0.1f);
        EXPECT_NEAR (font.getHeightInPoints (), size, 1.0e-4f);
        EXPECT_EQ (font.getTypefacePtr (), Typography::getTypeface (Typography::regular));
    }
}

TEST (Typography, trackingAddsAFractionOfTheSizeAfterEveryGlyph)
{
    const auto plain = Typography::makeFont (9.0f, Typography::medium, 0.0f);
    const auto tracked = Typography::makeFont (9.0f, Typography::medium, 0.2f);

    EXPECT_EQ (plain.getExtraKerningFactor (), 0.0f);
    EXPECT_NEAR (Typography::trackingPixels (tracked), 1.8f, 1.0e-5f);

    // Five glyphs, each followed by 1.8 extra pixels, whitespace included.
    EXPECT_NEAR (Typography::lineWidth (tracked, "AB CD") - Typography::lineWidth (plain, "AB CD"), 5 * 1.8f, 1.0e-3f);
}

TEST (Typography, trackedTextCentresAndRightAlignsOnItsInk)
{
    // Wide tracking (as in the title) would pull the text 7 px off if the
    // space after the last glyph counted. H and O are symmetric glyphs.
    const auto font = Typography::makeFont (34.0f, Typography::extraLight, 0.42f);
    ASSERT_NEAR (Typography::trackingPixels (font), 14.28f, 1.0e-3f);

    const auto centred = inkSpan (drawn ("HOH", font, 200.0f, juce::Justification::horizontallyCentred));
    ASSERT_TRUE (centred);
    EXPECT_NEAR ((float)(centred->left + centred->right) * 0.5f, 200.0f, 1.0f);

    const auto left = inkSpan (drawn ("HOH", font, 100.0f, juce::Justification::left));
    const auto right = inkSpan (drawn ("HOH", font, 300.0f, juce::Justification::right));
    ASSERT_TRUE (left && right);

    // The right-aligned ink ends where the left-aligned one would if it
    // started at 300 minus the advance of the text without its last tracking step.
    const auto inkAdvance = Typography::lineWidth (font, "HOH") - Typography::trackingPixels (font);
    EXPECT_NEAR ((float)right->right, (float)left->right - 100.0f + 300.0f - inkAdvance, 1.0f);
    // The left side bearing of H sits just right of the anchor.
    EXPECT_GE (left->left, 100);
    EXPECT_LT (left->left, 106);
}

TEST (Typography, emptyTextDrawsNothingWhateverTheJustification)
{
    const auto font = Typography::makeFont (12.0f, Typography::regular, 0.3f);
    EXPECT_EQ (Typography::lineWidth (font, {}), 0.0f);

    for (const auto justification :
         { juce::Justification::left, juce::Justification::right, juce::Justification::horizontallyCentred })
        EXPECT_FALSE (inkSpan (drawn ({}, font, 200.0f, justification))) << justification;
}
