/*
 * Drives a version tag directly through its component callbacks, with no window, and checks what
 * it paints, how it answers mouse, keys and screen readers, and which address it passes on to be
 * opened. Tests put JSON into an update check with applyList, then call timerCallback by hand so
 * that an existing tag takes up the change. The tag is never handed the check: both meet through
 * the shared instance, which the fixture obtains before a tag is made. Expected glyphs and widths
 * come from laying out the same text with the same font, so no pixel positions of letters are
 * written down.
 */
#include "common/ComponentTestHelpers.h"
#include "LoopbackServer.h"
#include "RecordingContext.h"
#include "TesselFixture.h"

#include <BinaryData.h>
#include <tessel/DownloadAddress.h>
#include <tessel/UpdateCheck.h>
#include <tessel/VersionTag.h>

#include <chrono>
#include <thread>

using tessel::UpdateCheck;
using tessel::VersionTag;
using tessel::testing::LoopbackServer;
using tessel::testing::RecordingContext;
using tessel::testing::TesselFixture;

namespace
{
const juce::Colour quiet{ 0xffa0959f };
const juce::Colour bright{ 0xffe6edf3 };
const juce::String downloadsPage{ "https://tamrow-audio.example/downloads" };
const juce::String tooltip{ "A newer version is available. Click to open the downloads page." };

// The footer's font: Readex Pro Regular, 8 pt, tracked by 0.08 of the size.
juce::Font makeFooterFont()
{
    // Static, so the typeface is built from the embedded data on the first call and shared by
    // later ones.
    static const auto typeface = juce::Typeface::createSystemTypefaceFor (
        BinaryData::ReadexProRegular_ttf, static_cast<size_t> (BinaryData::ReadexProRegular_ttfSize));
    // The kerning factor is a proportion of the font's height, which differs from its point size.
    // The wanted 8 * 0.08 = 0.64 units are therefore divided by that height: at a height of 10 the
    // factor would be 0.064.
    auto font = juce::Font (typeface).withPointHeight (8.0f);
    font.setExtraKerningFactor (8.0f * 0.08f / font.getHeight());
    return font;
}

juce::String feed (const juce::String& version, const juce::String& download)
{
    // Both values go in without JSON escaping, so they must not hold quotes or backslashes. The
    // test with such addresses builds its document through juce::JSON instead.
    return "{\"Ostrel Veruri\": \"" + version + "\", \"download\": \"" + download + "\"}";
}

// What JUCE lays out for the text on its own: the glyphs to expect and the
// width of the line, trailing letter spacing included.
struct Layout
{
    std::vector<int> glyphs;
    float width = 0.0f;
};

Layout layoutOf (const juce::Font& font, const juce::String& text)
{
    // JUCE fills in one more offset than glyphs: entry i is the left edge of glyph i, and the
    // extra one at the end is where the next glyph would start.
    juce::Array<int> numbers;
    juce::Array<float> offsets;
    font.getGlyphPositions (text, numbers, offsets);

    Layout layout;

    // Spaces are dropped because the recorded glyphs are compared without them. Pairing numbers[i]
    // with text[i] relies on one glyph per character, which holds for the short version texts used
    // here.
    for (int i = 0; i < numbers.size(); ++i)
        if (! juce::CharacterFunctions::isWhitespace (text[i]))
            layout.glyphs.push_back (numbers[i]);

    // The extra last offset is the full advance width. Right-aligned text in a 300 wide tag thus
    // starts at 300 minus this.
    layout.width = offsets.getLast();
    return layout;
}

std::vector<int> glyphNumbers (const RecordingContext& context)
{
    // Keeps only the glyph numbers, in drawing order, so that a painted text can be compared with
    // Layout::glyphs in one step.
    std::vector<int> numbers;

    for (const auto& glyph : context.glyphs)
        numbers.push_back (glyph.number);

    return numbers;
}

juce::MouseEvent mouseAt (juce::Component& component, float x, bool dragged)
{
    // The height is halved so the point lies mid-row, at y 7 for a tag 14 high. The same point is
    // passed for both positions, so a drag differs from a click here only by the flag.
    const juce::Point<float> position { x, component.getHeight() / 2.0f };
    return makeMouseEvent (component, position, position, {}, 1, dragged);
}

bool interceptsClicks (const juce::Component& component)
{
    // The getter reports through two references. The one for child components is expected to be
    // false on each call, so every test using this helper checks that as well.
    bool self = true, children = true;
    component.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (children);
    return self;
}
} // namespace

// Each tag shares an update check whose fetch was refused, so only what the
// test applies to it is known.
class VersionTagTest : public TesselFixture
{
protected:
    void SetUp() override
    {
        TesselFixture::SetUp();
        // Nothing listens on a closed port, so the connection is refused at once and no outside
        // server is needed.
        check = UpdateCheck::getShared ("http://127.0.0.1:" + juce::String (LoopbackServer::findClosedPort()) +
                                        "/versions.json");
        // The fetch thread must have ended before a test applies a list, or a late result could
        // mix with the applied one. The empty version then confirms that the test starts with no
        // notice.
        ASSERT_TRUE (check->waitForThreadToExit (15000));
        ASSERT_EQ (check->getAvailableVersion(), "");
    }

    void TearDown() override
    {
        // The check is let go before the base fixture tears down what it set up. Tags are locals
        // of the test bodies, so they are already gone by then.
        check.reset();
        TesselFixture::TearDown();
    }

    std::unique_ptr<VersionTag> makeTag()
    {
        // The opener only records the address, so no browser starts. It captures the fixture,
        // which must therefore outlive the tag.
        auto tag = std::make_unique<VersionTag> (quiet, bright, font,
                                                 [this] (const juce::String& address) { opened.add (address); });
        // Only the size matters to the tests, since painting and hits use local coordinates: x
        // runs from 0 to 299 and y from 0 to 13, with the right edge at 300.
        tag->setBounds (660, 548, 300, 14);
        return tag;
    }

    RecordingContext paint (VersionTag& tag)
    {
        // A fresh context for each call means that glyphs and fills belong to this one paint, so
        // states before and after a hover can be compared.
        RecordingContext context (tag.getLocalBounds());
        juce::Graphics g (context);
        tag.paint (g);
        return context;
    }

    std::shared_ptr<UpdateCheck> check;
    juce::Font font = makeFooterFont();
    // Keeps each opened address in order, repeats included, so comparing the whole list also
    // checks how many times something was opened.
    juce::StringArray opened;
};

TEST_F (VersionTagTest, withoutNewerVersionShowsOwnVersionRightAlignedAndIgnoresTheMouse)
{
    auto tag = makeTag();
    const auto drawn = paint (*tag);
    const auto expected = layoutOf (font, "v0.5.2");

    ASSERT_FALSE (drawn.glyphs.empty());
    EXPECT_EQ (glyphNumbers (drawn), expected.glyphs);
    EXPECT_NEAR (drawn.glyphs.front().x, 300.0f - expected.width, 0.01f);
    for (const auto& glyph : drawn.glyphs)
        EXPECT_EQ (glyph.colour, quiet);
    EXPECT_TRUE (drawn.fills.empty());

    // Even a point at the right edge, on the text itself, must miss while there is no notice.
    EXPECT_FALSE (tag->hitTest (299, 7));
    EXPECT_FALSE (tag->hitTest (0, 0));
    EXPECT_FALSE (interceptsClicks (*tag));
    EXPECT_EQ (tag->getTooltip(), "");
    EXPECT_TRUE (tag->getMouseCursor() == juce::MouseCursor::NormalCursor);
    // The timer has to run while the tag is still plain, as it is what later notices a newer
    // version, once a second.
    EXPECT_TRUE (tag->isTimerRunning());
    EXPECT_EQ (tag->getTimerInterval(), 1000);
}

TEST_F (VersionTagTest, noticeShowsAfterAPollAndHoverBrightensAndUnderlinesIt)
{
    auto tag = makeTag();
    check->applyList (feed ("0.6.0", downloadsPage));
    // Stands in for the one-second timer, so the test need not wait or run a message loop.
    tag->timerCallback();

    const auto expected = layoutOf (font, "v0.6.0 available");
    const auto resting = paint (*tag);
    ASSERT_FALSE (resting.glyphs.empty());
    EXPECT_EQ (glyphNumbers (resting), expected.glyphs);
    EXPECT_NEAR (resting.glyphs.front().x, 300.0f - expected.width, 0.01f);
    // An alpha of 204 out of 255 is 80 percent: the resting notice is the bright colour dimmed,
    // not the quiet one.
    EXPECT_EQ (resting.glyphs.front().colour, bright.withAlpha ((juce::uint8)204));
    EXPECT_TRUE (resting.fills.empty());

    EXPECT_TRUE (interceptsClicks (*tag));
    EXPECT_EQ (tag->getTooltip(), tooltip);
    EXPECT_TRUE (tag->getMouseCursor() == juce::MouseCursor::PointingHandCursor);

    tag->mouseEnter (mouseAt (*tag, 290.0f, false));
    const auto hovered = paint (*tag);
    ASSERT_FALSE (hovered.glyphs.empty());
    EXPECT_EQ (hovered.glyphs.front().colour, bright);
    ASSERT_EQ (hovered.fills.size(), 1u);

    // The underline spans exactly the drawn text and ends at the right edge.
    const auto line = hovered.fills.front();
    EXPECT_EQ (line.colour, bright);
    EXPECT_NEAR (line.area.getX(), hovered.glyphs.front().x, 0.01f);
    EXPECT_NEAR (line.area.getRight(), 300.0f, 0.01f);
    // The width includes the letter spacing after the last character, so the line reaches the
    // tag's edge rather than stopping at the last glyph.
    EXPECT_NEAR (line.area.getWidth(), expected.width, 0.01f);
    EXPECT_NEAR (line.area.getHeight(), 0.8f, 1.0e-6f);
    // The text is centred in the 14 high tag, so its middle is at 7 and the line starts half a
    // font height below that. A font height of 10 would put it at 12.
    EXPECT_NEAR (line.area.getY(), 7.0f + font.getHeight() / 2.0f, 1.0e-4f);

    // The point at 400 lies outside the 300 wide tag, as it would when the mouse has really left.
    tag->mouseExit (mouseAt (*tag, 400.0f, false));
    const auto left = paint (*tag);
    EXPECT_EQ (left.glyphs.front().colour, bright.withAlpha ((juce::uint8)204));
    EXPECT_TRUE (left.fills.empty());
}

TEST_F (VersionTagTest, aNewerVersionKnownBeforehandShowsWithoutWaitingForThePoll)
{
    // The list is applied before the tag exists and timerCallback is never called, so the tag must
    // read the check while it is being constructed.
    check->applyList (feed ("0.6.0", downloadsPage));
    auto tag = makeTag();

    EXPECT_EQ (glyphNumbers (paint (*tag)), layoutOf (font, "v0.6.0 available").glyphs);
    EXPECT_EQ (tag->getTooltip(), tooltip);
}

TEST_F (VersionTagTest, hitAreaIsTheNoticeTextPlusFourPixelsOverTheFullHeight)
{
    auto tag = makeTag();
    check->applyList (feed ("0.6.0", downloadsPage));
    tag->timerCallback();

    // With a text 70.7 wide the edge is 300 - 70.7 - 4 = 225.3. Column 226 is then the first whole
    // pixel inside and 225 must miss.
    const auto edge = 300.0f - layoutOf (font, "v0.6.0 available").width - 4.0f;
    const auto firstInside = static_cast<int> (std::ceil (edge));

    // First, middle and last row of the 14, as the area must not shrink to the height of the
    // letters.
    for (int y : { 0, 7, 13 })
    {
        EXPECT_TRUE (tag->hitTest (firstInside, y));
        EXPECT_TRUE (tag->hitTest (299, y));
        EXPECT_FALSE (tag->hitTest (firstInside - 1, y));
        EXPECT_FALSE (tag->hitTest (0, y));
    }
}

TEST_F (VersionTagTest, aClickOpensTheDownloadsPageButADragDoesNot)
{
    auto tag = makeTag();
    check->applyList (feed ("0.6.0", downloadsPage));
    tag->timerCallback();

    // Pressing alone must not open anything; the decision falls on release, when it is known
    // whether the mouse was dragged.
    tag->mouseDown (mouseAt (*tag, 290.0f, false));
    EXPECT_TRUE (opened.isEmpty());

    tag->mouseUp (mouseAt (*tag, 290.0f, true));
    EXPECT_TRUE (opened.isEmpty());

    tag->mouseUp (mouseAt (*tag, 290.0f, false));
    // The list has one entry, so the press and the dragged release before it added nothing.
    EXPECT_EQ (opened, juce::StringArray (downloadsPage));
}

TEST_F (VersionTagTest, noticeWithoutDownloadAddressShowsButOffersNoLink)
{
    auto tag = makeTag();
    // The feed names a newer version but has no download field, so the notice and the link are
    // decided separately.
    check->applyList (R"({"Ostrel Veruri": "0.6.0"})");
    tag->timerCallback();

    EXPECT_EQ (glyphNumbers (paint (*tag)), layoutOf (font, "v0.6.0 available").glyphs);
    // The hit test follows the notice text, while the intercept flag follows the link. Both have
    // to be checked, as they differ in this state.
    EXPECT_TRUE (tag->hitTest (299, 7));
    EXPECT_FALSE (interceptsClicks (*tag));
    EXPECT_EQ (tag->getTooltip(), "");
    EXPECT_TRUE (tag->getMouseCursor() == juce::MouseCursor::NormalCursor);

    tag->mouseUp (mouseAt (*tag, 290.0f, false));
    EXPECT_TRUE (opened.isEmpty());
}

TEST_F (VersionTagTest, returnsToPlainWhenALaterFeedHasNothingNewer)
{
    auto tag = makeTag();
    check->applyList (feed ("0.6.0", downloadsPage));
    tag->timerCallback();
    // The feed now names the tag's own version, which must not count as newer. Text, hit area,
    // tooltip and cursor all have to go back, not just the text.
    check->applyList (feed ("0.5.2", downloadsPage));
    tag->timerCallback();

    EXPECT_EQ (glyphNumbers (paint (*tag)), layoutOf (font, "v0.5.2").glyphs);
    EXPECT_FALSE (tag->hitTest (299, 7));
    EXPECT_FALSE (interceptsClicks (*tag));
    EXPECT_EQ (tag->getTooltip(), "");
    EXPECT_TRUE (tag->getMouseCursor() == juce::MouseCursor::NormalCursor);
}

TEST (DownloadAddress, acceptsOnlyAbsoluteHttpAddressesWithoutShellCharacters)
{
    // Covers schemes in mixed case, a host with no path, a port, query and fragment, user
    // information, percent escapes and the punctuation that must still pass.
    const char* accepted[] = {
        "https://tamrow-audio.example/downloads",
        "http://tamrow-audio.example",
        "HTTPS://Tamrow-Audio.example/Downloads",
        "hTtP://127.0.0.1:8080/a/b?x=1&y=2#top",
        "https://tamrow-audio.example/a%20b/~user/file_1.2-3",
        "https://user@tamrow-audio.example/p;v=1,2/(x)/*/+/!/'q'/[0]",
    };

    // Groups other schemes, addresses lacking slashes or a host, relative addresses, shell syntax,
    // and spaces or control characters. The literal after \x01 is split because a hex escape takes
    // in following hex digits, and b is one.
    const char* rejected[] = {
        "",
        "file:///etc/passwd",
        "FILE:///home/user/.bashrc",
        "javascript:alert(1)",
        "data:text/html,hello",
        "mailto:someone@tamrow-audio.example",
        "ftp://tamrow-audio.example/x",
        "ostrel-veruri://open",
        "httpx://tamrow-audio.example/",
        "https:tamrow-audio.example/x",
        "https:/tamrow-audio.example/x",
        "https://",
        "https:///path",
        "//tamrow-audio.example/x",
        "/downloads",
        "https://h/$(touch X)",
        "https://h/$(id)",
        "https://h/${HOME}",
        "https://h/$HOME",
        "https://h/`id`",
        "https://h/\"x\"",
        "https://h/a\\b",
        "https://h/a b",
        " https://h/",
        "https://h/a\tb",
        "https://h/a\nb",
        "https://h/a\x01"
        "b",
        "https://h/<x>",
        "https://h/{x}",
        "https://h/a|b",
        "https://h/a^b",
    };

    for (const auto* address : accepted)
        EXPECT_TRUE (tessel::isSafeDownloadAddress (address)) << address;

    for (const auto* address : rejected)
        EXPECT_FALSE (tessel::isSafeDownloadAddress (address)) << address;

    // The bytes are the UTF-8 form of an accented e. They go through fromUTF8 because a plain char
    // pointer is meant for ASCII text in JUCE.
    EXPECT_FALSE (tessel::isSafeDownloadAddress (juce::String::fromUTF8 ("https://h/caf\xc3\xa9")));
}

TEST_F (VersionTagTest, hostileDownloadAddressesNeverReachTheOpener)
{
    const char* hostile[] = {
        "file:///etc/passwd",
        "javascript:alert(document.cookie)",
        "ostrel-veruri://update",
        "https://tamrow-audio.example/$(touch${IFS}X)",
        "https://tamrow-audio.example/`touch X`",
        "https://tamrow-audio.example/\"x\"",
        "https://tamrow-audio.example/a b",
    };

    for (const auto* address : hostile)
    {
        SCOPED_TRACE (address);
        // An empty list clears the version left by the previous round, so each new tag starts
        // plain.
        check->applyList ("{}");
        auto tag = makeTag();
        // The juce::var made below takes over this reference-counted object, so it is not deleted
        // here. Writing it as JSON escapes the quotes, and the address reaches the check
        // unchanged.
        auto* document = new juce::DynamicObject();
        document->setProperty ("Ostrel Veruri", "0.6.0");
        document->setProperty ("download", address);
        check->applyList (juce::JSON::toString (juce::var (document), true));
        tag->timerCallback();

        // The version must still be taken: it shows that the feed was read and that only the
        // address was turned down.
        EXPECT_EQ (check->getAvailableVersion(), "0.6.0");
        EXPECT_EQ (tag->getTooltip(), "");
        tag->mouseUp (mouseAt (*tag, 290.0f, false));
        EXPECT_TRUE (opened.isEmpty());
    }
}

// The real opener, end to end from the feed to the click: an address that
// would run a command in the shell must not create the marker files.
TEST_F (VersionTagTest, clickingAShellAddressFromTheFeedRunsNothing)
{
    const auto dollarMarker = home.getChildFile ("dollar-marker");
    const auto backtickMarker = home.getChildFile ("backtick-marker");
    // The shell expands ${IFS} to whitespace, so the address needs no literal space and has to be
    // refused for its shell syntax alone.
    const juce::String viaDollar = "https://127.0.0.1/$(touch${IFS}" + dollarMarker.getFullPathName() + ")";
    const juce::String viaBacktick = "https://127.0.0.1/`touch${IFS}" + backtickMarker.getFullPathName() + "`";

    LoopbackServer server;
    auto* document = new juce::DynamicObject();
    document->setProperty ("Ostrel Veruri", "0.6.0");
    document->setProperty ("download", viaDollar);
    server.setResponse ("/versions.json",
                        { 200, juce::JSON::toString (juce::var (document), true).toStdString(), "" });

    // The fixture's check has just tried, so only the override fetches again.
    check.reset();
    ::setenv ("TESSEL_UPDATE_URL", server.getUrl().toRawUTF8(), 1);
    check = UpdateCheck::getShared (server.getUrl ("/unused.json"));
    ASSERT_TRUE (check->waitForThreadToExit (15000));
    ASSERT_EQ (server.getRequestCount(), 1);

    // No opener is passed, so this tag uses its default one, unlike those from makeTag.
    VersionTag tag (quiet, bright, font);
    tag.setBounds (0, 0, 300, 14);
    EXPECT_EQ (check->getAvailableVersion(), "0.6.0");
    EXPECT_TRUE (tag.hitTest (299, 7));
    tag.mouseUp (mouseAt (tag, 290.0f, false));

    // The click covered only the address in the feed. Both forms are also given to the opener
    // directly, so its own refusal is checked apart from the tag's.
    EXPECT_FALSE (tessel::openDownloadPage (viaDollar));
    EXPECT_FALSE (tessel::openDownloadPage (viaBacktick));

    // A shell started by the opener would have run by now.
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    EXPECT_FALSE (dollarMarker.exists());
    EXPECT_FALSE (backtickMarker.exists());
}

// For the keyboard and screen readers the tag is plain text until it links;
// then it takes focus, and Return, Space or the screen reader's press open
// exactly what a click opens. Modified keys go on to the host. (The handler
// is made directly: the framework hands one out only to a component in a
// window.)
TEST_F (VersionTagTest, aLinkingTagIsALinkThatKeysAndScreenReadersPress)
{
    auto tag = makeTag();
    tag->timerCallback();
    // A handler's role is fixed when it is constructed, so a new one is made after each change of
    // state.
    auto plain = tag->createAccessibilityHandler();
    EXPECT_EQ (plain->getRole(), juce::AccessibilityRole::staticText);
    EXPECT_EQ (plain->getTitle(), "v" JucePlugin_VersionString);
    EXPECT_FALSE (tag->getWantsKeyboardFocus());
    EXPECT_FALSE (tag->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));

    check->applyList (feed ("0.6.0", downloadsPage));
    tag->timerCallback();
    auto link = tag->createAccessibilityHandler();
    EXPECT_EQ (link->getRole(), juce::AccessibilityRole::hyperlink);
    EXPECT_EQ (link->getTitle(), "v0.6.0 available");
    EXPECT_TRUE (tag->getWantsKeyboardFocus());

    EXPECT_TRUE (link->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (tag->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (tag->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    // Ctrl+Return must report false, meaning unused, so that the key can travel on.
    EXPECT_FALSE (tag->keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0)));
    // Three entries for the screen reader's press, Return and Space; a fourth would mean the key
    // with Ctrl had opened the page too.
    EXPECT_EQ (opened, juce::StringArray (downloadsPage, downloadsPage, downloadsPage));
}

// A notice whose address is not safe to open is no link for anyone.
TEST_F (VersionTagTest, aNoticeWithoutASafeAddressIsNoLink)
{
    auto tag = makeTag();
    // The address is present but of a kind that is refused, so the tag must behave as if the feed
    // had given none.
    check->applyList (feed ("0.6.0", "file:///etc/passwd"));
    tag->timerCallback();
    EXPECT_EQ (tag->createAccessibilityHandler()->getRole(), juce::AccessibilityRole::staticText);
    EXPECT_FALSE (tag->getWantsKeyboardFocus());
    EXPECT_FALSE (tag->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (opened.isEmpty());
}
