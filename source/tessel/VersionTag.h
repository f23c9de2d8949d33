#pragma once

#include "UpdateCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tessel
{
// The footer's version text: the plug-in's own version in a quiet colour, or,
// once the shared update check knows of a newer one, a notice that opens the
// downloads page when clicked.
class VersionTag : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    using Opener = std::function<void (const juce::String& address)>;

    VersionTag (juce::Colour textColour, juce::Colour highlightColour, const juce::Font& font);

    // As above, with the function that opens the downloads page replaced.
    VersionTag (juce::Colour textColour, juce::Colour highlightColour, const juce::Font& font, Opener opener);

    ~VersionTag() override;

    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void timerCallback() override;

    // While it shows a newer version the tag is a link for the keyboard and
    // screen readers: it takes focus, and pressing it (Return, Space or the
    // screen reader's action) does what a click does. Otherwise it is text.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void setFocusRingColour (juce::Colour colour) { focusRingColour = colour; }
    bool isLink() const noexcept { return shownVersion.isNotEmpty() && shownDownloadUrl.isNotEmpty(); }

private:
    juce::String getNoticeText() const;
    juce::String getShownText() const;
    void press();
    float getNoticeWidth() const;

    std::shared_ptr<UpdateCheck> updateCheck;
    juce::Colour textColour;
    juce::Colour highlightColour;
    juce::Font font;
    bool hovered = false;
    bool focusRing = false;
    juce::Colour focusRingColour;
    juce::String shownVersion;
    juce::String shownDownloadUrl;
    Opener opener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionTag)
};
} // namespace tessel
