#include "common/ParameterGestures.h"
#include "controls/BandDisplay.h"
#include "controls/Knob.h"
#include "editor/Palette.h"
#include "editor/PluginEditor.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using HostView = GestureCount;

struct KeyboardFixture : ::testing::Test
{
    OstrelVeruriProcessor processor;
    OstrelVeruriEditor editor{ processor };

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }

    std::vector<juce::Component*> tabOrder ()
    {
        return juce::KeyboardFocusTraverser ().getAllComponents (&editor);
    }

    BandDisplay& display ()
    {
        for (auto* child : editor.getChildren ())
            if (auto* found = dynamic_cast<BandDisplay*> (child))
                return *found;
        throw std::logic_error ("no band display");
    }

    juce::Image picture ()
    {
        juce::Image image (juce::Image::ARGB, editor.getWidth (), editor.getHeight (), true);
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
        return image;
    }

    static int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int>* where = nullptr)
    {
        int count = 0;
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.getHeight (); ++y)
            for (int x = 0; x < a.getWidth (); ++x)
                if (std::memcmp (da.getPixelPointer (x, y), db.getPixelPointer (x, y), 4) != 0)
                {
                    if (where != nullptr)
                        *where = count == 0 ? juce::Rectangle<int> (x, y, 1, 1)
                                            : where->getUnion ({ x, y, 1, 1 });
                    ++count;
                }
        return count;
    }
};

const juce::KeyPress up (juce::KeyPress::upKey), down (juce::KeyPress::downKey), left (juce::KeyPress::leftKey),
    right (juce::KeyPress::rightKey), pageUp (juce::KeyPress::pageUpKey), pageDown (juce::KeyPress::pageDownKey),
    home (juce::KeyPress::homeKey), end (juce::KeyPress::endKey), del (juce::KeyPress::deleteKey),
    backspace (juce::KeyPress::backspaceKey);
} // namespace

// Tab walks the band display's seven elements, the band knobs left to right,
// the motion knobs row by row, the Bloom amount and the Bloom switch.
TEST_F (KeyboardFixture, tabGoesThroughEveryControlInReadingOrder)
{
    const char* expected[] = { "Split Low/Body", "Split Body/Mids", "Split Mids/Air", "Low Amount", "Body Amount",
                               "Mids Amount",    "Air Amount",      "Low Amount",     "Body Amount", "Mids Amount",
                               "Air Amount",     "Rate",            "Depth",          "Spread",      "Swirl",
                               "Lush",           "Width",           "Mix",            "Output",      "Bloom",
                               "Bloom On" };
    const auto order = tabOrder ();
    ASSERT_EQ (order.size (), std::size (expected));
    for (size_t i = 0; i < order.size (); ++i)
        EXPECT_EQ (order[i]->getTitle (), expected[i]) << "place " << i;

    for (int i = 0; i < BandDisplay::numElements; ++i)
        EXPECT_EQ (order[(size_t)i], &display ().element (i));
    for (size_t i = 7; i < 20; ++i)
        EXPECT_NE (dynamic_cast<Knob*> (order[i]), nullptr) << "place " << i;
}

// Every key moves the parameter along its normalised travel, as one gesture;
// a key with a modifier, or one the control does not use, goes on to the host.
TEST_F (KeyboardFixture, keysMoveAKnobAlongItsTravelAsOneGestureEach)
{
    auto& rate = parameter (ParamIDs::rate); // skewed: steps are even along the knob, not in hertz
    auto* knob = dynamic_cast<Knob*> (tabOrder ()[11]);
    ASSERT_NE (knob, nullptr);
    ASSERT_EQ (knob->getTitle (), "Rate");

    const auto start = rate.getValue ();
    struct Case
    {
        juce::KeyPress key;
        float expected;
        int gestures; // none where the key changes nothing: no empty edit for the host
    };
    const Case cases[] = { { up, start + 0.01f, 1 },  { right, start + 0.02f, 1 }, { down, start + 0.01f, 1 },
                           { left, start, 1 },        { pageUp, start + 0.1f, 1 }, { pageDown, start, 1 },
                           { end, 1.0f, 1 },          { up, 1.0f, 0 },             { home, 0.0f, 1 },
                           { down, 0.0f, 0 },         { del, start, 1 },           { end, 1.0f, 1 },
                           { backspace, start, 1 } };

    for (const auto& c : cases)
    {
        HostView host (rate);
        EXPECT_TRUE (knob->keyPressed (c.key)) << c.key.getTextDescription ();
        EXPECT_NEAR (rate.getValue (), c.expected, 1.0e-5f) << c.key.getTextDescription ();
        EXPECT_EQ (host.begun, c.gestures) << c.key.getTextDescription ();
        EXPECT_EQ (host.ended, c.gestures) << c.key.getTextDescription ();
        EXPECT_EQ (knob->getValueText (), rate.getCurrentValueAsText ()) << "the knob shows the new value";
    }

    HostView host (rate);
    for (const auto& unused : { juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0),
                                juce::KeyPress (juce::KeyPress::spaceKey), juce::KeyPress ('a'),
                                juce::KeyPress (juce::KeyPress::tabKey) })
        EXPECT_FALSE (knob->keyPressed (unused)) << unused.getTextDescription ();
    EXPECT_EQ (host.begun + host.values, 0);
}

// The band display's elements: a split moves along its own travel but keeps
// its distance from its neighbours, as a drag does; Delete resets it as a
// double-click does; an amount moves like a knob.
TEST_F (KeyboardFixture, bandDisplayElementsMoveSplitsAndAmounts)
{
    auto& split1 = parameter (ParamIDs::split1);
    auto& split2 = parameter (ParamIDs::split2);
    auto& body = parameter (ParamIDs::amtBody);
    auto& firstSplit = display ().element (0);
    auto& bodyAmount = display ().element (4);

    const auto start = split1.getValue ();
    EXPECT_TRUE (firstSplit.keyPressed (pageUp));
    EXPECT_NEAR (split1.getValue (), start + 0.1f, 1.0e-5f);

    // End would be 500 Hz; with the next split at 600 Hz the limit is 400 Hz.
    split2.setValueNotifyingHost (split2.convertTo0to1 (600.0f));
    {
        HostView host (split1);
        EXPECT_TRUE (firstSplit.keyPressed (end));
        EXPECT_NEAR (display ().splitFrequency (0), 400.0f, 0.5f);
        EXPECT_EQ (host.begun, 1);
        EXPECT_EQ (host.ended, 1);
    }
    EXPECT_TRUE (firstSplit.keyPressed (del));
    EXPECT_NEAR (display ().splitFrequency (0), 200.0f, 0.01f);

    HostView host (body);
    EXPECT_TRUE (bodyAmount.keyPressed (down));
    EXPECT_NEAR (body.getValue (), 0.74f, 1.0e-5f);
    EXPECT_FALSE (bodyAmount.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::altModifier, 0)));
    EXPECT_EQ (host.begun, 1);
}

// The focus ring shows only while focus came from the Tab key, in the
// accent colour; with no focus, or focus from the mouse, not one pixel of
// the editor changes.
TEST_F (KeyboardFixture, focusRingsShowOnlyForFocusFromTheKeyboard)
{
    const auto unfocused = picture ();
    auto* knob = dynamic_cast<Knob*> (tabOrder ()[11]);
    auto& split = display ().element (1);

    for (auto* control : { static_cast<juce::Component*> (knob), &split })
    {
        control->focusGained (juce::Component::focusChangedByMouseClick);
        EXPECT_EQ (differingPixels (picture (), unfocused), 0) << control->getTitle ();

        control->focusGained (juce::Component::focusChangedByTabKey);
        juce::Rectangle<int> where;
        const auto ringed = picture ();
        EXPECT_GT (differingPixels (ringed, unfocused, &where), 40) << control->getTitle ();

        // Around the control, and drawn in the accent.
        const auto bounds = editor.getLocalArea (control, control->getLocalBounds ());
        EXPECT_TRUE (bounds.expanded (3).contains (where)) << control->getTitle ();
        bool accentSeen = false;
        for (int y = where.getY (); y < where.getBottom () && ! accentSeen; ++y)
            for (int x = where.getX (); x < where.getRight () && ! accentSeen; ++x)
                accentSeen = ringed.getPixelAt (x, y) == Palette::accent;
        EXPECT_TRUE (accentSeen) << control->getTitle ();

        control->focusLost (juce::Component::focusChangedByTabKey);
        EXPECT_EQ (differingPixels (picture (), unfocused), 0) << control->getTitle ();
    }
}
