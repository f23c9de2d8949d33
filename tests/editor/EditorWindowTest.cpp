#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include "../common/MessageLoopScript.h"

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

namespace
{
struct Expected
{
    const char* title;
    juce::AccessibilityRole role;
    const char* value; // empty: not checked
};

int gesturesOf (juce::AudioProcessorParameter& parameter, const std::function<void()>& action)
{
    struct Count final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { begun += starting ? 1 : 0; }
        int begun = 0;
    } count;
    parameter.addListener (&count);
    action();
    parameter.removeListener (&count);
    return count.begun;
}
} // namespace

// What a screen reader meets, through the framework's handlers (the same
// code its Windows and macOS bridges read): the editor's elements in reading
// order with their names, roles and values, the band display's seven
// elements, values set through the value interface as one host gesture each,
// and the Bloom switch's state and actions. Handlers exist only for a
// component in a window, so the editor is put on the display.
TEST (EditorAccessibility, everyControlHasANameARoleAndAValue)
{
    ASSERT_TRUE (xErrorsTolerated);
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "needs an X display";

    OstrelVeruriProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setVisible (true);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);

    using Role = juce::AccessibilityRole;
    const Expected expected[] = {
        { "Bands", Role::group, "" },          { "BAND AMOUNT", Role::group, "" },    { "Low Amount", Role::slider, "0%" },
        { "Body Amount", Role::slider, "75%" }, { "Mids Amount", Role::slider, "100%" }, { "Air Amount", Role::slider, "80%" },
        { "MOTION", Role::group, "" },         { "Rate", Role::slider, "0.50 Hz" },   { "Depth", Role::slider, "50%" },
        { "Spread", Role::slider, "40%" },     { "Swirl", Role::slider, "50%" },      { "Lush", Role::slider, "60%" },
        { "Width", Role::slider, "80%" },      { "Mix", Role::slider, "50%" },        { "Output", Role::slider, "0.0 dB" },
        { "BLOOM", Role::group, "" },          { "Bloom", Role::slider, "50%" },      { "Bloom On", Role::toggleButton, "Off" },
        { "v" JucePlugin_VersionString, Role::staticText, "" },
    };

    auto* root = editor->getAccessibilityHandler();
    ASSERT_NE (root, nullptr);
    const auto children = root->getChildren();
    ASSERT_EQ (children.size(), std::size (expected));
    for (size_t i = 0; i < children.size(); ++i)
    {
        SCOPED_TRACE (expected[i].title);
        EXPECT_EQ (children[i]->getTitle(), expected[i].title);
        EXPECT_EQ (children[i]->getRole(), expected[i].role);
        if (*expected[i].value != 0)
        {
            ASSERT_NE (children[i]->getValueInterface(), nullptr);
            EXPECT_EQ (children[i]->getValueInterface()->getCurrentValueAsString(), expected[i].value);
        }
        if (expected[i].role == Role::slider)
            EXPECT_TRUE (children[i]->getHelp().isNotEmpty()) << "the knob's tooltip";
    }
    EXPECT_EQ (children[7]->getHelp(), "Speed of the chorus movement.");

    // The band display: splits valued as their tags show them, then amounts.
    const Expected elements[] = {
        { "Split Low/Body", Role::slider, "200 Hz" }, { "Split Body/Mids", Role::slider, "1 kHz" },
        { "Split Mids/Air", Role::slider, "4 kHz" },  { "Low Amount", Role::slider, "0%" },
        { "Body Amount", Role::slider, "75%" },       { "Mids Amount", Role::slider, "100%" },
        { "Air Amount", Role::slider, "80%" },
    };
    const auto parts = children[0]->getChildren();
    ASSERT_EQ (parts.size(), std::size (elements));
    for (size_t i = 0; i < parts.size(); ++i)
    {
        SCOPED_TRACE (elements[i].title);
        EXPECT_EQ (parts[i]->getTitle(), elements[i].title);
        EXPECT_EQ (parts[i]->getRole(), elements[i].role);
        ASSERT_NE (parts[i]->getValueInterface(), nullptr);
        EXPECT_EQ (parts[i]->getValueInterface()->getCurrentValueAsString(), elements[i].value);
    }

    // Values set by assistive technology arrive as one gesture each.
    auto& rate = *processor.apvts.getParameter ("rate");
    EXPECT_EQ (gesturesOf (rate, [&] { children[7]->getValueInterface()->setValue (0.25); }), 1);
    EXPECT_NEAR (rate.getValue(), 0.25f, 1.0e-6f);
    EXPECT_EQ (children[7]->getValueInterface()->getCurrentValueAsString(), rate.getCurrentValueAsText());

    auto& split2 = *processor.apvts.getParameter ("split2");
    EXPECT_EQ (gesturesOf (split2, [&] { parts[1]->getValueInterface()->setValueAsString ("1.5 kHz"); }), 1);
    EXPECT_EQ (parts[1]->getValueInterface()->getCurrentValueAsString(), "1.5 kHz");

    auto& bloomOn = *processor.apvts.getParameter ("bloomon");
    auto* bloomSwitch = children[17];
    EXPECT_FALSE (bloomSwitch->getCurrentState().isChecked());
    EXPECT_TRUE (bloomSwitch->getActions().contains (juce::AccessibilityActionType::press));
    EXPECT_EQ (gesturesOf (bloomOn, [&] { bloomSwitch->getActions().invoke (juce::AccessibilityActionType::toggle); }), 1);
    EXPECT_EQ (bloomOn.getValue(), 1.0f);
    EXPECT_TRUE (bloomSwitch->getCurrentState().isChecked());

    processor.editorBeingDeleted (editor.get());
    editor.reset();
}

// The Bloom switch's ring: drawn by the editor around the switch while the
// switch has focus from the Tab key, and gone with the focus.
TEST (EditorAccessibility, bloomSwitchShowsItsRingOnlyForTabFocus)
{
    ASSERT_TRUE (xErrorsTolerated);
    OstrelVeruriProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setVisible (true);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    auto& ours = dynamic_cast<OstrelVeruriEditor&> (*editor);

    auto picture = [&]
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
        return image;
    };
    const auto before = picture();

    juce::Component* bloomAmount = nullptr;
    juce::Button* bloomSwitch = nullptr;
    for (auto* child : editor->getChildren())
    {
        if (child->getTitle() == "Bloom")
            bloomAmount = child;
        if (auto* button = dynamic_cast<juce::Button*> (child))
            bloomSwitch = button;
    }
    ASSERT_NE (bloomAmount, nullptr);
    ASSERT_NE (bloomSwitch, nullptr);

    bloomAmount->grabKeyboardFocus();
    bloomAmount->moveKeyboardFocusToSibling (true);
    ASSERT_TRUE (bloomSwitch->hasKeyboardFocus (false)) << "Tab from the Bloom amount reaches the switch";
    EXPECT_TRUE (ours.showsBloomSwitchFocusRing());

    const auto ringed = picture();
    int changed = 0;
    const auto around = bloomSwitch->getBounds().expanded (4);
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            if (before.getPixelAt (x, y) != ringed.getPixelAt (x, y))
            {
                ++changed;
                EXPECT_TRUE (around.contains (x, y)) << x << ", " << y;
            }
    EXPECT_GT (changed, 40);

    bloomSwitch->giveAwayKeyboardFocus();
    EXPECT_FALSE (ours.showsBloomSwitchFocusRing());
    const auto after = picture();
    int stillChanged = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            stillChanged += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (stillChanged, 0);

    processor.editorBeingDeleted (editor.get());
    editor.reset();
}
