#include "LoopbackServer.h"
#include "TesselFixture.h"

#include "processor/PluginProcessor.h"
#include <tessel/UpdateCheck.h>
#include <tessel/VersionTag.h>

#include <string>

using tessel::UpdateCheck;
using tessel::VersionTag;
using tessel::testing::LoopbackServer;
using tessel::testing::TesselFixture;
using tessel::testing::repeated;

namespace
{
VersionTag* findVersionTag (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* tag = dynamic_cast<VersionTag*> (child))
            return tag;
        if (auto* inner = findVersionTag (*child))
            return inner;
    }
    return nullptr;
}

class EditorFeedTest : public TesselFixture
{
protected:
    LoopbackServer server;
};
} // namespace

// The product's editor opened as a host opens it, with the feed address
// pointing at a server that answers with documents nested hundreds of
// thousands of levels deep: the process survives, the version tag shows no
// notice, nothing is stored. A good feed from the same server shows one, so
// the tag is known to be listening.
TEST_F (EditorFeedTest, deeplyNestedFeedsLeaveTheEditorAsItWas)
{
    struct Case
    {
        const char* name;
        std::string body;
        bool notice;
    };

    const Case cases[] = {
        { "400000 nested arrays", repeated ("[", 400000) + repeated ("]", 400000), false },
        { "100000 nested objects", repeated (R"({"a":)", 100000) + "1" + repeated ("}", 100000), false },
        { "a good feed", R"({"Ostrel Veruri": "0.6.0", "download": "https://tamrow-audio.example/downloads"})", true },
    };

    ::setenv ("TESSEL_UPDATE_URL", server.getUrl().toRawUTF8(), 1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.setResponse ("/versions.json", { 200, c.body, "" });
        const auto requestsBefore = server.getRequestCount();

        OstrelVeruriProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        // The editor's tag holds the shared check; its thread has parsed the
        // document when it ends.
        auto check = UpdateCheck::getShared();
        ASSERT_TRUE (check->waitForThreadToExit (15000));
        EXPECT_EQ (server.getRequestCount(), requestsBefore + 1);

        auto* tag = findVersionTag (*editor);
        ASSERT_NE (tag, nullptr);
        tag->timerCallback();
        EXPECT_EQ (tag->getTooltip().isNotEmpty(), c.notice);
        EXPECT_EQ (check->getAvailableVersion(), c.notice ? "0.6.0" : "");

        check.reset();
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        EXPECT_FALSE (expectedSettingsFile().exists());
    }
}
