#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include <X11/Xlib.h>

namespace
{
// JUCE installs its X error handlers only in stand-alone applications. Under a
// bare virtual display (no window manager) a window's first property change
// raises a harmless BadAtom that Xlib's default handler would turn into an
// exit, so this process tolerates X errors; set up before JUCE opens the display.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

const bool xErrorsTolerated = []
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
    return true;
}();

// Runs steps on the message thread inside the real dispatch loop, then stops
// it (the loop can run only once per process). A step returns false while it
// is still waiting for something and is tried again on the next beat, so the
// script waits for events, not for spans of time, and runs as well on a slow
// or busy machine; a generous limit ends a wait that never comes true.
class Script : private juce::Timer
{
public:
    using Step = std::function<bool()>;

    explicit Script (std::vector<Step> stepsToRun) : steps (std::move (stepsToRun)) {}

    // False when a step was still waiting after limitMs.
    bool run (int beatMs, int limitMs)
    {
        deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
        startTimer (beatMs);
        juce::MessageManager::getInstance()->runDispatchLoop();
        return next == steps.size();
    }

private:
    void timerCallback () override
    {
        while (next < steps.size() && steps[next]())
            ++next;

        if (next == steps.size() || juce::Time::getMillisecondCounter() > deadline)
        {
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    }

    std::vector<Step> steps;
    size_t next = 0;
    juce::uint32 deadline = 0;
};
} // namespace

// Opens the editor in a real window twice; its own 25 ms timer animates it
// while it is shown, and each opening starts from a dark light and a full meter.
TEST (EditorWindow, opensTwiceInARealWindowAndAnimates)
{
    ASSERT_TRUE (xErrorsTolerated);
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "needs an X display";

    OstrelVeruriProcessor processor;
    processor.published.bandBloom[0] = 0.0f;

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::vector<float> glowAtOpen, glowAfterTicks, meterAtOpen, meterAfterTicks;
    std::vector<bool> hadPeer;

    auto open = [&]
    {
        editor.reset (processor.createEditorIfNeeded());
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        auto& ours = dynamic_cast<OstrelVeruriEditor&> (*editor);
        glowAtOpen.push_back (ours.getActivityGlow());
        meterAtOpen.push_back (ours.getShownBandBloom (0));
        hadPeer.push_back (editor->getPeer() != nullptr);
    };
    auto close = [&]
    {
        auto& ours = dynamic_cast<OstrelVeruriEditor&> (*editor);
        glowAfterTicks.push_back (ours.getActivityGlow());
        meterAfterTicks.push_back (ours.getShownBandBloom (0));
        processor.editorBeingDeleted (editor.get()); // as a host does before deleting it
        editor.reset();
    };

    // The meter halves towards the silent input's zero on every tick of the
    // editor's timer, so its value says how many ticks have passed: wait for
    // ten (the light has then settled too), however long the machine takes.
    auto tenTicksPassed = [&]
    {
        auto& ours = dynamic_cast<OstrelVeruriEditor&> (*editor);
        return ours.getShownBandBloom (0) <= 0.5f * std::pow (0.5f, 10.0f);
    };
    auto step = [] (std::function<void()> action) -> Script::Step
    {
        return [action]
        {
            action();
            return true;
        };
    };

    const auto finished =
        Script ({ step (open), tenTicksPassed, step (close), step (open), tenTicksPassed, step (close) })
            .run (10, 60000);
    ASSERT_TRUE (finished) << "the editor's timer did not tick ten times in a minute";

    ASSERT_EQ (glowAfterTicks.size(), 2u);
    const auto pulse = (0.5f * 0.25f + 0.55f) * (0.5f * 0.75f + 0.25f); // phase 0, level 0, mix 0.5
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_TRUE (hadPeer[i]);
        EXPECT_NEAR (glowAtOpen[i], 0.35f * pulse, 1.0e-6f) << "opening " << i;
        EXPECT_FLOAT_EQ (meterAtOpen[i], 0.5f) << "opening " << i;
        // Ten ticks of the editor's own timer: the light has reached its pulse.
        EXPECT_NEAR (glowAfterTicks[i], pulse, 0.01f) << "opening " << i;
        EXPECT_LT (meterAfterTicks[i], 0.001f) << "opening " << i;
    }
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
