#include "VersionTag.h"

#include "DownloadAddress.h"

namespace tessel
{
namespace
{
constexpr auto noticeTooltip = "A newer version is available. Click to open the downloads page.";
constexpr int pollIntervalMs = 1000;
constexpr float hitMargin = 4.0f;
constexpr float underlineThickness = 0.8f;
constexpr juce::uint8 restingAlpha = 204;
constexpr juce::uint8 hoverAlpha = 255;
} // namespace

VersionTag::VersionTag (juce::Colour textColourToUse, juce::Colour highlightColourToUse, const juce::Font& fontToUse) :
    VersionTag (textColourToUse, highlightColourToUse, fontToUse,
                [] (const juce::String& address) { openDownloadPage (address); })
{
}

VersionTag::VersionTag (juce::Colour textColourToUse, juce::Colour highlightColourToUse, const juce::Font& fontToUse,
                        Opener openerToUse) :
    updateCheck (UpdateCheck::getShared()),
    textColour (textColourToUse), highlightColour (highlightColourToUse), font (fontToUse),
    focusRingColour (highlightColourToUse),
    opener (std::move (openerToUse))
{
    setInterceptsMouseClicks (false, false);
    setTitle (getShownText());
    startTimer (pollIntervalMs);
    timerCallback();
}

VersionTag::~VersionTag()
{
    stopTimer();
}

juce::String VersionTag::getNoticeText() const
{
    return "v" + shownVersion + " available";
}

float VersionTag::getNoticeWidth() const
{
    return font.getStringWidthFloat (getNoticeText());
}

void VersionTag::timerCallback()
{
    const auto version = updateCheck->getAvailableVersion();
    const auto download = updateCheck->getDownloadUrl();

    if (version == shownVersion)
        return;

    shownVersion = version;
    shownDownloadUrl = download;

    const auto active = isLink();
    setInterceptsMouseClicks (active, false);
    setWantsKeyboardFocus (active);
    if (! active && hasKeyboardFocus (false))
        giveAwayKeyboardFocus();
    if (! active)
        focusRing = false;
    setTitle (getShownText());
    invalidateAccessibilityHandler();
    setMouseCursor (active ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    setTooltip (active ? noticeTooltip : "");
    repaint();
}

void VersionTag::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat();
    g.setFont (font);

    if (shownVersion.isEmpty())
    {
        g.setColour (textColour);
        g.drawText (getShownText(), box, juce::Justification::centredRight, true);
        return;
    }

    g.setColour (highlightColour.withAlpha (hovered ? hoverAlpha : restingAlpha));
    g.drawText (getNoticeText(), box, juce::Justification::centredRight, true);

    if (hovered)
    {
        const auto t = getNoticeWidth();
        g.fillRect (juce::Rectangle<float> (box.getWidth() - t, box.getHeight() / 2.0f + font.getHeight() / 2.0f, t,
                                            underlineThickness));
    }

    // Only while focus came from the Tab key.
    if (focusRing)
    {
        const auto t = getNoticeWidth();
        g.setColour (focusRingColour);
        g.drawRoundedRectangle (
            juce::Rectangle<float> (box.getWidth() - t - 3.0f, 0.75f, t + 2.25f, box.getHeight() - 1.5f), 3.0f, 1.0f);
    }
}

bool VersionTag::hitTest (int x, int)
{
    if (shownVersion.isEmpty())
        return false;

    return static_cast<float> (x) >= static_cast<float> (getWidth()) - getNoticeWidth() - hitMargin;
}

void VersionTag::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void VersionTag::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void VersionTag::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown())
        press();
}

void VersionTag::press()
{
    if (shownDownloadUrl.isNotEmpty() && opener != nullptr)
        opener (shownDownloadUrl);
}

juce::String VersionTag::getShownText() const
{
    return shownVersion.isEmpty() ? juce::String ("v" JucePlugin_VersionString) : getNoticeText();
}

std::unique_ptr<juce::AccessibilityHandler> VersionTag::createAccessibilityHandler()
{
    if (! isLink())
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);

    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::hyperlink,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this] { press(); }));
}

bool VersionTag::keyPressed (const juce::KeyPress& key)
{
    if (isLink() && ! key.getModifiers().isAnyModifierKeyDown()
        && (key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::spaceKey)))
    {
        press();
        return true;
    }
    return false;
}

void VersionTag::focusGained (FocusChangeType cause)
{
    focusRing = cause == focusChangedByTabKey;
    repaint();
}

void VersionTag::focusLost (FocusChangeType)
{
    focusRing = false;
    repaint();
}
} // namespace tessel
