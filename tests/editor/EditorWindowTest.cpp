#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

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
    XInitThreads ();
    XSetErrorHandler (ignoreXError);
    return true;
}();

// Runs steps on the message thread at a fixed pace inside the real dispatch
// loop, then stops it (the loop can run only once per process).
class Script : private juce::Timer
{
public:
    explicit Script (std::vector<std::function<void ()>> stepsToRun) : steps (std::move (stepsToRun)) {}

    void run (int intervalMs)
    {
        startTimer (intervalMs);
        juce::MessageManager::getInstance ()->runDispatchLoop ();
    }

private:
    void timerCallback () override
    {
        if (next < steps.size ())
            steps[next++]();

        if (next == steps.size ())
        {
            stopTimer ();
            juce::MessageManager::getInstance ()->stopDispatchLoop ();
        }
    }

    std::vector<std::function<void ()>> steps;
    size_t next = 0;
};
} // namespace

// Opens the editor in a real window twice; its own 25 ms timer animates it
// while it is shown, and each opening starts from a dark light and a full meter.
TEST (EditorWindow, opensTwiceInARealWindowAndAnimates)
{
    ASSERT_TRUE (xErrorsTolerated);
    ASSERT_NE (juce::Desktop::getInstance ().getDisplays ().getPrimaryDisplay (), nullptr) << "needs an X display";

    OstrelVeruriProcessor processor;
    processor.published.bandBloom[0] = 0.0f;

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::vector<float> glowAtOpen, glowAfterTicks, meterAtOpen, meterAfterTicks;
    std::vector<bool> hadPeer;

    auto open = [&]
    {
        editor.reset (processor.createEditorIfNeeded ());
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        auto& ours = dynamic_cast<OstrelVeruriEditor&> (*editor);
        glowAtOpen.push_back (ours.getActivityGlow ());
        meterAtOpen.push_back (ours.getShownBandBloom (0));
        hadPeer.push_back (editor->getPeer () != nullptr);
    };
    auto close = [&]
    {
        auto& ours = dynamic_cast<OstrelVeruriEditor&> (*editor);
        glowAfterTicks.push_back (ours.getActivityGlow ());
        meterAfterTicks.push_back (ours.getShownBandBloom (0));
        processor.editorBeingDeleted (editor.get ()); // as a host does before deleting it
        editor.reset ();
    };

    Script ({ open, [] {}, close, open, [] {}, close }).run (200);

    ASSERT_EQ (glowAfterTicks.size (), 2u);
    const auto pulse = (0.5f * 0.25f + 0.55f) * (0.5f * 0.75f + 0.25f); // phase 0, level 0, mix 0.5
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_TRUE (hadPeer[i]);
        EXPECT_NEAR (glowAtOpen[i], 0.35f * pulse, 1.0e-6f) << "opening " << i;
        EXPECT_FLOAT_EQ (meterAtOpen[i], 0.5f) << "opening " << i;
        // 400 ms open: many ticks of the editor's own timer.
        EXPECT_NEAR (glowAfterTicks[i], pulse, 0.01f) << "opening " << i;
        EXPECT_LT (meterAfterTicks[i], 0.001f) << "opening " << i;
    }
    EXPECT_EQ (processor.getActiveEditor (), nullptr);
}
