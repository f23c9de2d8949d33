/*
 * Runs the update check against a local HTTP server and a temporary home folder, and tests its
 * version comparison and nesting limit directly. A typical test prepares the settings file and the
 * server's answer, calls getShared(), waits with finish() and then compares the object, the
 * server's request count and the settings file. The preparation has to come first because
 * getShared() can start a fetch on a background thread. Stored and served documents announce
 * different versions or pages, so the result shows which one was used. Parameter tables cover the
 * schedule, the feed contents and shutdown.
 */
#include "LoopbackServer.h"
#include "TesselFixture.h"

#include <tessel/FeedDocument.h>
#include <tessel/UpdateCheck.h>

#include <chrono>
#include <thread>

using tessel::UpdateCheck;
using tessel::testing::LoopbackServer;
using tessel::testing::TesselFixture;
using tessel::testing::repeated;

namespace
{
// 3,600,000 ms. The 64-bit type matches the millisecond clock that the schedule offsets are added
// to.
constexpr juce::int64 hourMs = 60 * 60 * 1000;
// An upper limit, not a delay: the waits that use it return as soon as their condition is met.
constexpr int threadWaitMs = 15000;

// Feed documents are written out by hand so that the member names are checked
// against the published format, not against the code's own constants.
std::string feed (const std::string& version, const std::string& download)
{
    // Both arguments go in unescaped, so they must hold no double quote or backslash unless the
    // test wants broken JSON. The text ends in a closing brace, which the padding and nesting
    // helpers below cut off to add more members.
    return R"({"Ostrel Veruri": ")" + version + R"(", "download": ")" + download + R"("})";
}

// Two distinct pages, so that a download address tells whether it came from the served feed or
// from the list already in the settings.
const std::string downloadsPage = "https://tamrow-audio.example/downloads";
const std::string storedDownloadsPage = "https://tamrow-audio.example/older-downloads";

// Call this before reading results, since the fetch runs on the object's own thread. ASSERT_TRUE
// returns from this helper alone: after a time-out the test is marked failed but its remaining
// checks still run.
void finish (UpdateCheck& check)
{
    ASSERT_TRUE (check.waitForThreadToExit (threadWaitMs));
}
} // namespace

TEST (VersionComparison, followsAtolSemanticsComponentByComponent)
{
    struct Case
    {
        const char* candidate;
        const char* current;
        bool newer;
    };

    // The odd rows follow atol: leading blanks are skipped, reading stops at the first character
    // that is not part of the number, and text without a number gives 0. So "0.5.3beta" reads as
    // 0.5.3, "0.5.x" as 0.5.0, "v1.0" as 0.0, and "0.5.-3" ends in -3, which is below 2. The last
    // row needs components wider than 32 bits.
    const Case cases[] = {
        { "0.5.3", "0.5.2", true },
        { "0.5.2", "0.5.2", false },
        { "0.5.1", "0.5.2", false },
        { "0.5.10", "0.5.2", true },
        { "0.5.2", "0.5.10", false },
        { "0.6", "0.5.2", true },
        { "1", "0.9.9", true },
        { "0.5.2.0", "0.5.2", false },
        { "0.5.2.1", "0.5.2", true },
        { "0.5", "0.5.2", false },
        { "", "0.5.2", false },
        { "0.5.2", "", true },
        { "", "", false },
        { "  0.5.3\n", "0.5.2", true },
        { "0. 6", "0.5.2", true },
        { "0.5.3beta", "0.5.2", true },
        { "0.5.x", "0.5.2", false },
        { "0.5.-3", "0.5.2", false },
        { "0.5.+3", "0.5.2", true },
        { "0..6", "0.5.2", false },
        { "v1.0", "0.5.2", false },
        { "10000000000.0", "9999999999.9", true },
    };

    for (const auto& c : cases)
    {
        // Names the pair in a failure message, since the loop runs through one EXPECT line for the
        // whole table.
        SCOPED_TRACE (std::string (c.candidate) + " vs " + c.current);
        EXPECT_EQ (tessel::isNewerVersion (c.candidate, c.current), c.newer);
    }
}

using SettingsLocation = TesselFixture;

// Tries the variable as an absolute path, unset and relative; the last two must give the same file
// under HOME. The test can change the environment freely because the fixture restores it in
// TearDown().
TEST_F (SettingsLocation, followsXdgConfigHomeAndFallsBackToDotConfig)
{
    EXPECT_EQ (UpdateCheck::getSettingsFile(), expectedSettingsFile());

    ::unsetenv ("XDG_CONFIG_HOME");
    const auto fallback = home.getChildFile (".config/Tamrow Audio/UpdateCheck.settings");
    EXPECT_EQ (UpdateCheck::getSettingsFile(), fallback);

    // The XDG rules ignore a relative path.
    ::setenv ("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ (UpdateCheck::getSettingsFile(), fallback);
}

// GoogleTest builds a new fixture for each test, so request counts start from zero. The server is
// a fixture member while the checks are locals of the test body, so it outlives them and is still
// there when a check is released.
class UpdateCheckTest : public TesselFixture
{
protected:
    LoopbackServer server;
};

TEST_F (UpdateCheckTest, firstCreationFetchesAndRecordsTheAttempt)
{
    const auto body = feed ("0.6.0", downloadsPage);
    server.setResponse ("/versions.json", { 200, body, "" });

    // Taken before getShared(), as the attempt may be recorded as soon as the object exists.
    // Together with the time read after finish() it brackets the stored value without needing a
    // fixed clock.
    const auto before = juce::Time::currentTimeMillis();
    auto check = UpdateCheck::getShared (server.getUrl());
    finish (*check);
    const auto after = juce::Time::currentTimeMillis();

    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_EQ (check->getAvailableVersion(), "0.6.0");
    EXPECT_EQ (check->getDownloadUrl(), juce::String (downloadsPage));

    ASSERT_TRUE (expectedSettingsFile().existsAsFile());
    const auto lastAttempt = readSetting ("lastAttempt");
    ASSERT_TRUE (lastAttempt.has_value());
    EXPECT_GE (lastAttempt->getLargeIntValue(), before);
    EXPECT_LE (lastAttempt->getLargeIntValue(), after);
    // The list is stored as the text that was received, not as a rewritten form of the parsed
    // document.
    EXPECT_EQ (readSetting ("list"), juce::String (body));

    // Nothing in a visible folder of the home directory.
    EXPECT_FALSE (home.getChildFile ("Tamrow Audio").exists());
}

TEST_F (UpdateCheckTest, holdersShareOneObjectAndTheNextOneReusesTheStoredList)
{
    server.setResponse ("/versions.json", { 200, feed ("0.6.0", downloadsPage), "" });

    // The second call comes while the first holder is alive, so it must return the same pointer,
    // and the single request counted below shows that it started no fetch of its own.
    auto first = UpdateCheck::getShared (server.getUrl());
    auto second = UpdateCheck::getShared (server.getUrl());
    EXPECT_EQ (first, second);
    finish (*first);
    EXPECT_EQ (server.getRequestCount(), 1);

    // A weak pointer sees the object's lifetime without extending it. It must survive the release
    // of one holder and expire with the other; otherwise the reopening below would get the old
    // object back and prove nothing about the stored list.
    std::weak_ptr<UpdateCheck> watcher = first;
    first.reset();
    EXPECT_FALSE (watcher.expired());
    second.reset();
    EXPECT_TRUE (watcher.expired());

    // Reopened within 20 hours: a new object, no request, the known version.
    auto reopened = UpdateCheck::getShared (server.getUrl());
    finish (*reopened);
    EXPECT_EQ (server.getRequestCount(), 1);
    // With no second request made, this version can only have come from the settings file.
    EXPECT_EQ (reopened->getAvailableVersion(), "0.6.0");
}

// Describes the stored time of the last attempt in one of three ways: an offset from now, a
// literal text, or neither, which leaves the key out of the file.
struct ScheduleCase
{
    const char* name;
    std::optional<juce::int64> lastAttemptOffsetMs; // relative to now; none = key absent
    const char* lastAttemptText;                    // used instead when not null
    bool fetches;
};

// GoogleTest finds this by argument type and prints the case name in place of the raw bytes of the
// struct.
void PrintTo (const ScheduleCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface adds the parameter to an existing fixture; TestWithParam would bring in a
// second ::testing::Test base.
class UpdateSchedule : public UpdateCheckTest, public ::testing::WithParamInterface<ScheduleCase>
{
};

// The stored list says 0.6.0 and the server says 0.7.0, so the reported version shows which source
// was used, besides the request count.
TEST_P (UpdateSchedule, fetchesOnlyWhenTheLastAttemptIsOver20HoursAgoOrInTheFuture)
{
    const auto& c = GetParam();
    const auto now = juce::Time::currentTimeMillis();

    std::optional<juce::String> lastAttempt;

    // The text wins over the offset. If both are absent the optional stays empty and
    // writeSettings() omits the key.
    if (c.lastAttemptText != nullptr)
        lastAttempt = juce::String (c.lastAttemptText);
    else if (c.lastAttemptOffsetMs.has_value())
        lastAttempt = juce::String (now + *c.lastAttemptOffsetMs);

    writeSettings (lastAttempt, juce::String (feed ("0.6.0", storedDownloadsPage)));
    server.setResponse ("/versions.json", { 200, feed ("0.7.0", downloadsPage), "" });

    auto check = UpdateCheck::getShared (server.getUrl());
    finish (*check);

    if (c.fetches)
    {
        EXPECT_EQ (server.getRequestCount(), 1);
        EXPECT_EQ (check->getAvailableVersion(), "0.7.0");
        // A missing key becomes "0" and fails the comparison, rather than throwing as value()
        // would.
        EXPECT_GE (readSetting ("lastAttempt").value_or ("0").getLargeIntValue(), now);
    }
    else
    {
        EXPECT_EQ (server.getRequestCount(), 0);
        EXPECT_EQ (check->getAvailableVersion(), "0.6.0");
        EXPECT_EQ (check->getDownloadUrl(), juce::String (storedDownloadsPage));
        // Skipping the fetch must leave the old time in place; moving it forward at each opening
        // would keep postponing the next fetch.
        EXPECT_EQ (readSetting ("lastAttempt"), lastAttempt);
    }
}

// Twenty hours are 72,000,000 ms, and the two boundary cases lie 60,000 ms to either side:
// 71,940,000 ms ago must not fetch, 72,060,000 ms ago must. The minute's margin keeps the test's
// own running time from pushing the first case over the limit. The lambda turns the name member
// into the test name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (Cases, UpdateSchedule,
                          ::testing::Values (ScheduleCase{ "tenHoursAgo", -10 * hourMs, nullptr, false },
                                             ScheduleCase{ "justUnder20Hours", -20 * hourMs + 60000, nullptr, false },
                                             ScheduleCase{ "justOver20Hours", -20 * hourMs - 60000, nullptr, true },
                                             ScheduleCase{ "clockSetBack", hourMs, nullptr, true },
                                             ScheduleCase{ "neverTried", std::nullopt, nullptr, true },
                                             ScheduleCase{ "unreadable", std::nullopt, "yesterday", true }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// The settings hold a fresh attempt and a higher version, 0.7.0. Without the override nothing
// would be fetched, and any use of the stored list would show up as the wrong version.
TEST_F (UpdateCheckTest, overrideFetchesEveryTimeAndNeverTouchesTheSettings)
{
    writeSettings (juce::String (juce::Time::currentTimeMillis()), juce::String (feed ("0.7.0", storedDownloadsPage)));
    const auto settingsBefore = expectedSettingsFile().loadFileAsString();
    // Kept besides the text, because saving identical contents would not change the text.
    const auto modifiedBefore = expectedSettingsFile().getLastModificationTime();

    server.setResponse ("/override.json", { 200, feed ("0.6.5", downloadsPage), "" });
    ::setenv ("TESSEL_UPDATE_URL", server.getUrl ("/override.json").toRawUTF8(), 1);

    // The check is released at the end of each round, so the second round makes a new object, and
    // the request count has to follow the round number: 1, then 2.
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE (round);
        // No response is set for this path, so getting 0.6.5 shows that the environment variable
        // takes precedence over the argument.
        auto check = UpdateCheck::getShared (server.getUrl ("/not-the-override.json"));
        EXPECT_NE (check->getAvailableVersion(), "0.7.0"); // the stored list is not read
        finish (*check);
        EXPECT_EQ (server.getRequestCount(), round);
        EXPECT_EQ (check->getAvailableVersion(), "0.6.5");
        EXPECT_EQ (check->getDownloadUrl(), juce::String (downloadsPage));
    }

    EXPECT_EQ (expectedSettingsFile().loadFileAsString(), settingsBefore);
    EXPECT_EQ (expectedSettingsFile().getLastModificationTime(), modifiedBefore);
}

// Works without the server: the file lies in the temporary home, its file URL goes into the
// variable, and the count of 0 shows that the address passed to getShared() was not contacted. As
// with an HTTP override, no settings file may appear.
TEST_F (UpdateCheckTest, overrideMayNameALocalFeedFile)
{
    const auto feedFile = home.getChildFile ("versions.json");
    ASSERT_TRUE (feedFile.replaceWithText (feed ("0.8.0", downloadsPage)));
    ::setenv ("TESSEL_UPDATE_URL", juce::URL (feedFile).toString (false).toRawUTF8(), 1);

    auto check = UpdateCheck::getShared (server.getUrl());
    finish (*check);

    EXPECT_EQ (check->getAvailableVersion(), "0.8.0");
    EXPECT_EQ (server.getRequestCount(), 0);
    EXPECT_FALSE (expectedSettingsFile().exists());
}

// The handshake flag shows that the client really spoke TLS to the port, which a failed fetch
// alone would not prove. No earlier list exists, so the version stays empty and nothing is stored.
TEST_F (UpdateCheckTest, httpsAddressReachesATlsServer)
{
    server.setMode (LoopbackServer::Mode::tlsProbe);

    auto check = UpdateCheck::getShared (server.getUrl ("/versions.json", "https"));
    finish (*check);

    // The throw-away server has no certificate, so the fetch fails after the handshake.
    EXPECT_TRUE (server.sawTlsHandshake());
    EXPECT_EQ (check->getAvailableVersion(), "");
    EXPECT_FALSE (readSetting ("list").has_value());
}

// One served answer and the state expected afterwards. An empty version means that no newer one is
// on offer, which differs from a failed fetch, where the earlier 0.5.9 remains.
struct FeedCase
{
    const char* name;
    int status;
    std::string body;
    // When set, the address points at a closed port, and status and body play no part.
    bool refused;
    const char* version; // expected texts afterwards
    const char* download;
    bool stored; // the body became the stored list
};

void PrintTo (const FeedCase& c, std::ostream* os)
{
    *os << c.name;
}

class FeedHandling : public UpdateCheckTest, public ::testing::WithParamInterface<FeedCase>
{
};

// Every fetch starts from an earlier list that announced 0.5.9, so a failed
// fetch shows by leaving exactly that in place.
TEST_P (FeedHandling, appliesAndStoresOnlyGoodDocuments)
{
    const auto& c = GetParam();
    const auto earlierList = feed ("0.5.9", storedDownloadsPage);
    // An attempt time of 0 is the start of 1970, far more than 20 hours ago, so a fetch is due in
    // every case.
    writeSettings (juce::String ("0"), juce::String (earlierList));

    server.setResponse ("/versions.json", { c.status, c.body, "" });
    const auto url = c.refused
                         ? "http://127.0.0.1:" + juce::String (LoopbackServer::findClosedPort()) + "/versions.json"
                         : server.getUrl();

    const auto before = juce::Time::currentTimeMillis();
    auto check = UpdateCheck::getShared (url);
    finish (*check);

    EXPECT_EQ (check->getAvailableVersion(), juce::String (c.version));
    EXPECT_EQ (check->getDownloadUrl(), juce::String (c.download));
    // Compares the whole text, so a partly written or altered list would fail as well.
    EXPECT_EQ (readSetting ("list"), juce::String (c.stored ? c.body : earlierList));

    // Failed attempts count too.
    EXPECT_GE (readSetting ("lastAttempt").value_or ("0").getLargeIntValue(), before);
}

namespace
{
// Builds a valid feed of exactly totalBytes by filling a string member with x. The opening part
// takes 89 bytes and the closing part 2, so 1,048,576 bytes need 1,048,485 fillers. totalBytes
// must be at least 91, or the unsigned subtraction wraps round to a huge count.
std::string paddedFeed (size_t totalBytes)
{
    const auto head = feed ("0.6.1", downloadsPage);
    const std::string open = head.substr (0, head.size() - 1) + R"(, "pad": ")";
    const std::string close = "\"}";
    return open + std::string (totalBytes - open.size() - close.size(), 'x') + close;
}

// The same texts as downloadsPage and storedDownloadsPage, as plain pointers for the const char*
// members of FeedCase. Each pair must stay equal, because the tests compare one against the other.
const char* dl = "https://tamrow-audio.example/downloads";
const char* oldDl = "https://tamrow-audio.example/older-downloads";


// A good feed with one more member whose value opens `levels` arrays (or
// other openings), so the document nests levels + 1 deep.
std::string feedNested (size_t levels, const std::string& open = "[", const std::string& inner = "",
                        const std::string& close = "]")
{
    // Dropping the final brace leaves the object open for the extra member. With levels = 2 the
    // text ends in "pad": [[]]} and is 3 deep, the outer object being the third level. Openings
    // that are objects need an inner value to be valid JSON, while arrays can stay empty.
    const auto head = feed ("0.6.1", dl);
    return head.substr (0, head.size() - 1) + R"(, "pad": )" + repeated (open, levels) + inner +
           repeated (close, levels) + "}";
}

// Brackets the parser never sees as brackets: inside strings of both quote
// kinds, after escaped quotes and escaped backslashes.
std::string feedWithBracketsInStrings ()
{
    const auto head = feed ("0.6.1", dl);
    // 400 openings per string, far above the limit of 64, so mistaking even one of these strings
    // for structure gets the document refused. Its real depth is 2: the object and the array under
    // "b".
    const auto brackets = repeated ("[{", 200);
    return head.substr (0, head.size() - 1) + R"(, "a": ")" + brackets + R"(\" )" + brackets + R"(\\", "b": [')" +
           brackets + R"(\' )" + brackets + R"('], "c": ")" + brackets + R"("})";
}
} // namespace

// The expectations take 0.5.2 as the running version. A well-formed object is stored even if it
// offers nothing newer, whereas a bad status, broken JSON, an oversized body or deep nesting keeps
// the earlier list. An unacceptable download address empties just the address: the version is
// still announced and the document stored. Limits are tested on both sides: 1,048,576 bytes pass
// and one more fails; feedNested (63) is 64 deep and passes, feedNested (64) is 65 deep and fails.
INSTANTIATE_TEST_SUITE_P (
    Cases, FeedHandling,
    ::testing::Values (
        FeedCase{ "newer", 200, feed ("0.5.3", dl), false, "0.5.3", dl, true },
        FeedCase{ "equal", 200, feed ("0.5.2", dl), false, "", dl, true },
        FeedCase{ "older", 200, feed ("0.5.1", dl), false, "", dl, true },
        FeedCase{ "tenthPatch", 200, feed ("0.5.10", dl), false, "0.5.10", dl, true },
        FeedCase{ "otherProductsOnly", 200, R"({"Another Plugin": "3.0", "download": ")" + std::string (dl) + "\"}",
                  false, "", dl, true },
        FeedCase{ "notAnObject", 200, R"(["Ostrel Veruri", "0.6.0"])", false, "0.5.9", oldDl, false },
        FeedCase{ "malformed", 200, R"({"Ostrel Veruri": "0.6.0")", false, "0.5.9", oldDl, false },
        FeedCase{ "emptyBody", 200, "", false, "0.5.9", oldDl, false },
        FeedCase{ "notFoundWithJsonBody", 404, feed ("0.9.0", dl), false, "0.5.9", oldDl, false },
        FeedCase{ "serverErrorWithEmptyObject", 500, "{}", false, "0.5.9", oldDl, false },
        FeedCase{ "refused", 200, "", true, "0.5.9", oldDl, false },
        FeedCase{ "fileDownloadAddress", 200, feed ("0.6.0", "file:///etc/passwd"), false, "0.6.0", "", true },
        FeedCase{ "shellInDownloadAddress", 200, feed ("0.6.0", "https://tamrow-audio.example/$(id)"), false, "0.6.0",
                  "", true },
        FeedCase{ "exactlyOneMebibyte", 200, paddedFeed (1 << 20), false, "0.6.1", dl, true },
        FeedCase{ "overOneMebibyte", 200, paddedFeed ((1 << 20) + 1), false, "0.5.9", oldDl, false },
        // Deep nesting once ran the parsing thread off its stack; a feed may
        // nest 64 levels, and brackets inside strings do not count.
        FeedCase{ "nestedArrays400000", 200, repeated ("[", 400000) + repeated ("]", 400000), false, "0.5.9", oldDl,
                  false },
        FeedCase{ "nestedObjects100000", 200, repeated (R"({"a":)", 100000) + "1" + repeated ("}", 100000), false,
                  "0.5.9", oldDl, false },
        FeedCase{ "nested64Levels", 200, feedNested (63), false, "0.6.1", dl, true },
        FeedCase{ "nested65Levels", 200, feedNested (64), false, "0.5.9", oldDl, false },
        FeedCase{ "nested65LevelsOfObjects", 200, feedNested (64, R"({"a":)", "1", "}"), false, "0.5.9", oldDl, false },
        FeedCase{ "bracketsInsideStrings", 200, feedWithBracketsInStrings(), false, "0.6.1", dl, true },
        // Overlong UTF-8 forms of "[" and "]" that the parser decodes as brackets.
        FeedCase{ "nested65LevelsInOverlongUtf8", 200, feedNested (64, "\xC1\x9B", "", "\xC1\x9D"), false, "0.5.9",
                  oldDl, false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// The stored list is parsed when the object is made, on the thread of the
// editor that opens: a deep one must not reach the parser there either.
TEST_F (UpdateCheckTest, aDeeplyNestedStoredListIsIgnoredAtStartUp)
{
    // With the last attempt at the present time no fetch is due, so the version can come from the
    // stored list alone.
    const auto now = juce::String (juce::Time::currentTimeMillis());
    writeSettings (now, juce::String (repeated ("[", 400000) + repeated ("]", 400000)));
    auto deep = UpdateCheck::getShared (server.getUrl());
    finish (*deep);
    EXPECT_EQ (deep->getAvailableVersion(), "");
    EXPECT_EQ (server.getRequestCount(), 0);
    // Must come before the next getShared(): while a holder remains, that call would return this
    // same object and the new settings would not be read.
    deep.reset();

    // The counterpart at 64 levels must be accepted, which shows that the empty version above is
    // due to the depth and not to stored lists being ignored in general.
    writeSettings (now, juce::String (feedNested (63)));
    auto shallow = UpdateCheck::getShared (server.getUrl());
    finish (*shallow);
    EXPECT_EQ (shallow->getAvailableVersion(), "0.6.1");
}

TEST (FeedNesting, countsBracketsOutsideStringsAsTheParserReadsThem)
{
    struct Case
    {
        const char* text;
        int maxDepth;
        bool within;
    };

    // maxDepth is inclusive, and 0 allows no bracket at all. Braces and square brackets count
    // alike: {"a": [1, {"b": []}]} opens an object, an array, an object and an array, so it passes
    // at 4 and fails at 3. Brackets side by side do not add up, so [][][] is 1 deep.
    const Case cases[] = {
        { "", 0, true },
        { "1", 0, true },
        { "[]", 1, true },
        { "[]", 0, false },
        { "[[]]", 1, false },
        { "[][][]", 1, true },
        { "{\"a\": [1, {\"b\": []}]}", 4, true },
        { "{\"a\": [1, {\"b\": []}]}", 3, false },
        { "]]]]][[", 2, true }, // stray closings do not lend depth
        { "\"[[[\"", 0, true },
        { "'[[['", 0, true },
        { "\"'[[[\"", 0, true },     // the other quote inside a string
        { "'\"' [[", 1, false },     // ... and out of it again
        { "\"\\\" [[[\"", 0, true }, // escaped quote stays inside
        { "\"\\\\\" [[", 1, false }, // escaped backslash ends before the quote
        { "\"[[[", 0, true },        // an unterminated string hides the rest
        { "\"\\", 0, true },         // as does an escape cut off at the end
    };

    for (const auto& c : cases)
        EXPECT_EQ (tessel::nestsNoDeeperThan (juce::String::fromUTF8 (c.text), c.maxDepth), c.within) << c.text;
}

// The first path holds no feed, just a Location header with its own line ending. Two requests, one
// for each path, show that the version came through the redirect.
TEST_F (UpdateCheckTest, followsARedirectToTheFeed)
{
    server.setResponse ("/versions.json", { 302, "", "Location: /moved/versions.json\r\n" });
    server.setResponse ("/moved/versions.json", { 200, feed ("0.6.2", downloadsPage), "" });

    auto check = UpdateCheck::getShared (server.getUrl());
    finish (*check);

    EXPECT_EQ (server.getRequestCount(), 2);
    EXPECT_EQ (check->getAvailableVersion(), "0.6.2");
}

class Shutdown : public UpdateCheckTest, public ::testing::WithParamInterface<LoopbackServer::Mode>
{
};

// Closing the last editor in the middle of a slow transfer must not wait for
// the 8 s stop time-out (after which the thread would be killed inside the
// network library): the transfer is abandoned and the connection closed.
TEST_P (Shutdown, releasingTheLastHolderAbandonsASlowTransferAtOnce)
{
    // Set before the object exists, because its fetch may connect at once and would otherwise get
    // the default response.
    server.setMode (GetParam());

    auto check = UpdateCheck::getShared (server.getUrl());
    // Makes sure a transfer is under way; releasing the check before it had connected would not
    // exercise the interruption.
    ASSERT_TRUE (server.waitForRequests (1, threadWaitMs));

    // Waits for 1,024 body bytes so that the release falls within the body, for at most 500 rounds
    // of 10 ms, about 5 s. The silent mode sends no body and skips this.
    if (GetParam() == LoopbackServer::Mode::trickle)
        for (int i = 0; i < 500 && server.getBytesTrickled() < 1024; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

    std::this_thread::sleep_for (std::chrono::milliseconds (200));

    // A steady clock, so that a change of the system time cannot distort the measurement.
    const auto start = std::chrono::steady_clock::now();
    // Drops the sole holder, so the object is destroyed on this thread and the measured time
    // includes stopping its worker.
    check.reset();
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();

    // Half the time-out leaves room for a slow machine, yet still fails if the release waited for
    // the full period.
    EXPECT_LT (elapsedMs, UpdateCheck::stopTimeoutMs / 2);
    EXPECT_TRUE (server.waitForClientToHangUp (3000));
    // The attempt is recorded even though the fetch was cut short, while the incomplete body must
    // not become the stored list.
    EXPECT_TRUE (readSetting ("lastAttempt").has_value());
    EXPECT_FALSE (readSetting ("list").has_value());
}

INSTANTIATE_TEST_SUITE_P (Modes, Shutdown,
                          ::testing::Values (LoopbackServer::Mode::trickle, LoopbackServer::Mode::silent),
                          [] (const auto& testInfo) {
                              return std::string (testInfo.param == LoopbackServer::Mode::trickle ? "trickledBody"
                                                                                                  : "silentServer");
                          });

// The feed document a release publishes (written by the build from the
// plug-in's own name and version) is one this very build reads as "you are
// up to date", with the release's downloads page.
TEST_F (UpdateCheckTest, theReleaseFeedAnnouncesThisVersionAsCurrent)
{
    // The path comes from a build definition, so the feed has to be generated before this test
    // runs.
    const juce::File releaseFeed (OSTREL_RELEASE_FEED);
    ASSERT_TRUE (releaseFeed.existsAsFile()) << releaseFeed.getFullPathName();

    const auto document = juce::JSON::parse (releaseFeed.loadFileAsString());
    // Fatal, because the member count below dereferences this pointer.
    ASSERT_NE (document.getDynamicObject(), nullptr);
    EXPECT_EQ (document.getProperty (JucePlugin_Name, {}).toString(), JucePlugin_VersionString);
    // Exactly the version and the download page; a further member would fail here.
    EXPECT_EQ (document.getDynamicObject()->getProperties().size(), 2);

    ::setenv ("TESSEL_UPDATE_URL", juce::URL (releaseFeed).toString (false).toRawUTF8(), 1);
    auto check = UpdateCheck::getShared (server.getUrl());
    finish (*check);

    EXPECT_EQ (check->getAvailableVersion(), "");
    // An empty version would also follow from a failed fetch. The download address shows that the
    // document was really read and accepted.
    EXPECT_EQ (check->getDownloadUrl(), OSTREL_DOWNLOAD_URL);
    EXPECT_EQ (server.getRequestCount(), 0);
}
