/*
 * Lays out, paints and animates the plug-in's window and connects its controls to the processor's
 * parameters. The constructor creates the controls and then sets the size, which runs resized;
 * that fills the areas, paths and bounds that all later painting reads. From then on a timer pulls
 * the values the processor publishes, eases them into the editor's own copies and repaints the
 * regions showing them. paint copies the unmoving picture from a cached layer and draws the moving
 * parts over it, or draws everything directly where no exact copy is possible. Host scale and user
 * zoom are kept apart and multiplied when either changes.
 */
#include "editor/PluginEditor.h"

#include "controls/ParameterAccess.h"
#include "dsp/engine/BandSpecs.h"
#include "editor/EditorPainting.h"
#include "editor/Palette.h"
#include "editor/Typography.h"
#include "editor/ZoomSetting.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

namespace
{
// Band order, matching bandSpecs.
constexpr std::array<const char*, 4> bandAmountIDs{ ParamIDs::amtLow, ParamIDs::amtBody, ParamIDs::amtMids,
                                                    ParamIDs::amtAir };

// Indexed like bandAmountIDs. The first entry is two literals joined into one string; a comma
// between them would make five entries for four places.
constexpr std::array<const char*, 4> bandTooltips{
    "Veruri on the lowest band. Usually best off, to keep the bass solid. "
    "Always mono.",
    "Veruri on the lower mids: deep, slow and warm.",
    "Veruri on the mids: the classic stereo chorus.",
    "Veruri on the highs: a quicker, brighter shimmer.",
};

// Filled by position in the order Theme declares its fields. All seven are colours, so swapping
// two still compiles and only shows on screen.
const EditorPainting::Theme theme{ Palette::panel, Palette::panelDeep, Palette::bloom,     Palette::textBright,
                                   Palette::text,  Palette::textDim,   Palette::textBright };

// Each title is used twice, for the drawn panel and for the group a screen reader announces, so
// both always say the same.
constexpr auto bandAmountTitle = "BAND AMOUNT";
constexpr auto motionTitle = "MOTION";
constexpr auto bloomTitle = "BLOOM";

// Distance from one pill's left edge to the next, leaving a gap of 6. Four pills span 3 * 18 + 12
// = 66, the width resized gives bloomMeterArea; change them together.
constexpr float meterPitch = 18.0f;
constexpr float meterPillWidth = 12.0f;
} // namespace

// The raw parameter values are looked up once and kept as a reference and pointers to atomics, so
// each ID must exist in the tree. The order of the body matters: every band knob must exist before
// setSize, and the first timerCallback needs the finished layout.
OstrelVeruriEditor::OstrelVeruriEditor (OstrelVeruriProcessor& processorToEdit) :
    juce::AudioProcessorEditor (processorToEdit), processor (processorToEdit),
    mixValue (*processorToEdit.apvts.getRawParameterValue (ParamIDs::mix)),
    splitValues { processorToEdit.apvts.getRawParameterValue (ParamIDs::split1),
                  processorToEdit.apvts.getRawParameterValue (ParamIDs::split2),
                  processorToEdit.apvts.getRawParameterValue (ParamIDs::split3) },
    tooltipWindow (this, 600),
    bandDisplay (processorToEdit), rateKnob (processorToEdit.apvts, ParamIDs::rate, "Rate", false, Palette::accent),
    depthKnob (processorToEdit.apvts, ParamIDs::depth, "Depth", false, Palette::accent),
    spreadKnob (processorToEdit.apvts, ParamIDs::spread, "Spread", false, Palette::accent),
    swirlKnob (processorToEdit.apvts, ParamIDs::swirl, "Swirl", false, Palette::accent),
    lushKnob (processorToEdit.apvts, ParamIDs::lush, "Lush", false, Palette::accent),
    widthKnob (processorToEdit.apvts, ParamIDs::width, "Width", false, Palette::accent),
    mixKnob (processorToEdit.apvts, ParamIDs::mix, "Mix", false, Palette::accent),
    outputKnob (processorToEdit.apvts, ParamIDs::output, "Output", false, Palette::accent),
    bloomKnob (processorToEdit.apvts, ParamIDs::bloom, "Amount", true, Palette::bloom), bloomButton ("On"),
    versionTag (Palette::textDim, Palette::textBright, Typography::makeFont (8.0f, Typography::regular, 0.08f)),
    bandAmountGroup (bandAmountTitle), motionGroup (motionTitle), bloomGroup (bloomTitle),
    menus (*this, processorToEdit)
{
    // The background gradient covers every pixel, so nothing beneath the
    // editor needs painting.
    setOpaque (true);

    addAndMakeVisible (versionTag);
    // Child components inherit this look from the editor. The destructor takes it off again before
    // the member goes.
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (bandDisplay);
    bandDisplay.setPaintsOwnBackdrop (true);

    // One index serves the parameter IDs, bandSpecs and the palette, so the three must keep the
    // same band order. The menu callbacks below keep raw pointers to these knobs, so they must
    // live as long as the editor.
    for (size_t b = 0; b < bandKnobs.size (); ++b)
    {
        bandKnobs[b] = std::make_unique<Knob> (processor.apvts, bandAmountIDs[b], bandSpecs[b].name, true,
                                               Palette::bandColours[b]);
        addAndMakeVisible (*bandKnobs[b]);
    }

    for (auto* knob :
         { &rateKnob, &depthKnob, &spreadKnob, &swirlKnob, &lushKnob, &widthKnob, &mixKnob, &outputKnob, &bloomKnob })
        addAndMakeVisible (*knob);

    // The attachment writes the button's toggle state to the parameter on a click. Without this a
    // click would leave that state, and so the parameter, as it was.
    bloomButton.setClickingTogglesState (true);
    addAndMakeVisible (bloomButton);
    bloomAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor.apvts, ParamIDs::bloomOn, bloomButton);

    for (size_t b = 0; b < bandKnobs.size (); ++b)
        bandKnobs[b]->slider.setTooltip (bandTooltips[b]);

    rateKnob.slider.setTooltip ("Speed of the chorus movement.");
    depthKnob.slider.setTooltip ("How far the pitch wobbles. Higher = a more obvious chorus.");
    spreadKnob.slider.setTooltip ("Speed differences between bands. 0 = all bands "
                                  "move together; higher = each band "
                                  "moves at its own speed. Works in mono too.");
    swirlKnob.slider.setTooltip ("Staggers the bands so the movement rolls up through the spectrum. "
                                 "Clearest with Spread near 0.");
    lushKnob.slider.setTooltip ("Ensemble thickness: spreads the voices apart in "
                                "time and space and adds a fast shimmer.");
    widthKnob.slider.setTooltip ("Left/right separation of the chorus. No effect "
                                 "in mono. LOW always stays mono.");
    mixKnob.slider.setTooltip ("Blend of dry and chorus. 50% = about equal; the "
                               "dry signal is untouched up to 50%.");
    outputKnob.slider.setTooltip ("Overall output level.");
    bloomKnob.slider.setTooltip ("How much the chorus breathes with your playing. Note attacks pull it "
                                 "back; held "
                                 "notes let it swell in, highs first. Works at any input level.");
    bloomButton.setTooltip ("Turn Bloom on or off. Off = a steady chorus, exactly as before.");

    // The Bloom amount dial sits between the small and the large knobs.
    bloomKnob.radius = 20.0f;
    bloomKnob.resized ();

    // Calls resized at once. The range captions are laid out there and then a second time, with
    // their text, by the timerCallback call at the end.
    setSize (996, 570);

    // For the keyboard and screen readers: Tab goes from the band display's
    // elements through the band knobs, the motion knobs row by row, the
    // Bloom amount and switch, to the version tag when it links; the panels
    // are groups read in their places.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    // The editor itself takes the focus the host's window gives it, so no
    // control holds keys the user did not mean for it; the first Tab passes
    // it on. Clicks on the background take nothing.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    // A click toggles Bloom but leaves the keyboard focus where it was.
    bloomButton.setMouseClickGrabsKeyboardFocus (false);
    // Added after the knobs, the groups lie above them. That works because they paint nothing and
    // let mouse clicks through.
    for (auto* group : { &bandAmountGroup, &motionGroup, &bloomGroup })
        addAndMakeVisible (*group);
    bloomButton.setTitle ("Bloom On");
    // The ring lies outside the button's bounds and is painted by the editor, so the editor has to
    // repaint that area. Its outer edge is 2.25 + 0.75 = 3 beyond the button; 4 leaves room for
    // the soft edge.
    bloomButton.onFocusRingChange = [this] { repaint (bloomButton.getBounds ().expanded (4)); };
    versionTag.setFocusRingColour (Palette::accent);

    // Lower numbers come first. Each panel starts a new ten with its group, and its controls
    // follow, so a reader meets the title before the contents.
    bandDisplay.setExplicitFocusOrder (10);
    bandAmountGroup.setExplicitFocusOrder (20);
    for (size_t b = 0; b < bandKnobs.size (); ++b)
        bandKnobs[b]->setExplicitFocusOrder (21 + (int)b);
    motionGroup.setExplicitFocusOrder (30);
    // Eight knobs take 31 to 38. A ninth still fits at 39, but a tenth would collide with the
    // Bloom group's 40.
    int order = 31;
    for (auto* knob : { &rateKnob, &depthKnob, &spreadKnob, &swirlKnob, &lushKnob, &widthKnob, &mixKnob, &outputKnob })
        knob->setExplicitFocusOrder (order++);
    bloomGroup.setExplicitFocusOrder (40);
    bloomKnob.setExplicitFocusOrder (41);
    bloomButton.setExplicitFocusOrder (42);
    versionTag.setExplicitFocusOrder (50);

    // The menus: a control's own on the knobs and the band display's
    // elements, the editor's everywhere else.
    for (auto* knob : { bandKnobs[0].get (), bandKnobs[1].get (), bandKnobs[2].get (), bandKnobs[3].get (), &rateKnob,
                        &depthKnob, &spreadKnob, &swirlKnob, &lushKnob, &widthKnob, &mixKnob, &outputKnob, &bloomKnob })
        knob->onMenuRequest = [this, knob] (auto position) { menus.showControlMenu (controlOf (*knob), position); };
    // The element is looked up by index each time a menu is asked for, so no pointer to it is kept
    // here.
    bandDisplay.onElementMenu = [this] (int index, auto position)
    { menus.showControlMenu (controlOfElement (index), position); };
    bandDisplay.onBackgroundMenu = [this] (juce::Point<int> position) { menus.showEditorMenu (position); };

    // Every editor opens at the zoom the user chose last; at 100 % the
    // framework's scale is left as the host sets it.
    zoom = ZoomSetting::load ();
    if (zoom != 1.0f)
        applyScale ();

    // Light, captions and meter have values before the first paint.
    timerCallback ();
    // In milliseconds, so about 40 ticks a second. The easing factors in timerCallback apply per
    // tick: another interval changes how fast the light and the meter move.
    startTimer (25);
}

EditorMenus::Control OstrelVeruriEditor::controlOf (Knob& knob)
{
    // The last field stays empty: unlike a band display element, a knob supplies no function to
    // limit a value.
    return { knob.getParameter (), &knob, knob.valueTextArea (), {} };
}

// The limit is worked out when the returned function runs, not when the menu opens. The function
// captures the editor, so it must not be called after the editor is gone.
EditorMenus::Control OstrelVeruriEditor::controlOfElement (int elementIndex)
{
    auto& element = bandDisplay.element (elementIndex);
    return { bandDisplay.elementParameter (elementIndex), &element, element.getLocalBounds (),
             [this, elementIndex] (float value) { return bandDisplay.limitElementValue (elementIndex, value); } };
}

// Keeps the host's factor by itself so that a later zoom change can be combined with it. With a
// host scale of 1.5 and a zoom of 1.25 the window is drawn at 1.875.
void OstrelVeruriEditor::setScaleFactor (float newScale)
{
    hostScale = newScale;
    applyScale ();
}

void OstrelVeruriEditor::applyScale ()
{
    // The base class must be named here: a plain call would reach the override above, which calls
    // applyScale again without end.
    juce::AudioProcessorEditor::setScaleFactor (hostScale * zoom);
}

void OstrelVeruriEditor::setZoom (float newZoom)
{
    // Saved before the comparison, so the choice is stored even if this editor already shows that
    // zoom; another open editor may have saved a different one since.
    ZoomSetting::save (newZoom);
    if (newZoom == zoom)
        return;
    zoom = newZoom;
    applyScale ();
}

void OstrelVeruriEditor::mouseDown (const juce::MouseEvent& e)
{
    // Also true for a Ctrl-click on macOS. Clicks that a child component takes do not arrive here.
    if (e.mods.isPopupMenu ())
        menus.showEditorMenu (e.getScreenPosition ());
}

// Runs before any member is destroyed: the timer can no longer call into a half-destroyed editor,
// and no component still refers to the look when it is destroyed.
OstrelVeruriEditor::~OstrelVeruriEditor ()
{
    stopTimer ();
    setLookAndFeel (nullptr);
}

// Everything the still layer draws depends only on the size, and the layer compares its area with
// getLocalBounds, so a new size redraws it without a call to invalidate.
void OstrelVeruriEditor::resized ()
{
    const auto width = getWidth ();
    const auto height = getHeight ();
    const auto w = (float)width;

    versionTag.setBounds (width - 336, height - 22, 300, 14);
    activityCentre = { w - 56.0f, 48.0f };
    // Built here so that a tick only has to fill the discs, not make their paths again.
    activityDiscs = EditorPainting::makeActivityDiscs (activityCentre);

    bandArea = { 36.0f, 100.0f, w - 72.0f, 178.0f };
    bandDisplay.setBounds (bandArea.reduced (8.0f).toNearestInt ());

    // The panels stand 16 apart with a margin of 36. At a width of 996 they span 36 to 416, 432 to
    // 824 and 840 to 960; only the last one follows the window's width.
    bandAmountArea = { 36.0f, 294.0f, 380.0f, 222.0f };
    motionArea = { 432.0f, 294.0f, 392.0f, 222.0f };
    bloomArea = { 840.0f, 294.0f, w - 876.0f, 222.0f };
    bandAmountGroup.setBounds (bandAmountArea.toNearestInt ());
    motionGroup.setBounds (motionArea.toNearestInt ());
    bloomGroup.setBounds (bloomArea.toNearestInt ());

    const auto bloomBox = bloomArea.toNearestInt ();
    // The knob, the button and the meter share this centre line. At the opening size the box is
    // 120 wide from 840, so cx is 900 and the 108 wide knob starts at 846. Its centre is 73 below
    // the panel's top, as 56 is half its height.
    const auto cx = bloomBox.getX () + bloomBox.getWidth () / 2;
    bloomKnob.setBounds (cx - (bloomBox.getWidth () - 12) / 2, bloomBox.getY () + 73 - 56, bloomBox.getWidth () - 12,
                         112);
    bloomButton.setBounds (cx - 34, bloomBox.getY () + 134, 68, 20);
    bloomMeterArea = { (float)(cx - 33), (float)(bloomBox.getY () + 168), 66.0f, 36.0f };

    for (size_t b = 0; b < meterPills.size (); ++b)
    {
        const auto x = bloomMeterArea.getX () + meterPitch * (float)b;
        // Adding a shape appends to a path, so without clearing the pills of the previous size
        // would stay in it.
        meterPills[b].clear ();
        meterPills[b].addRoundedRectangle (x, bloomMeterArea.getY (), meterPillWidth, bloomMeterArea.getHeight (), 6.0f);
        // Inset by half a unit so that a stroke 1 wide ends exactly at the pill's edge. The radius
        // shrinks with it, from 6 to 5.5.
        meterOutlines[b].clear ();
        meterOutlines[b].addRoundedRectangle (x + 0.5f, bloomMeterArea.getY () + 0.5f, meterPillWidth - 1.0f,
                                              bloomMeterArea.getHeight () - 1.0f, 5.5f);
    }
    // No real scale is 0, so the next paintMeterLevel strokes the new outlines; otherwise it would
    // keep the strokes at their old places.
    meterStrokeScale = 0.0f;

    const auto bandBox = bandAmountArea.toNearestInt ();
    // After a margin of 12 on each side, 380 gives (380 - 24) / 4 = 89 per knob. The division
    // drops any remainder, which stays at the right.
    const auto bandColumn = juce::jmax (0, bandBox.getWidth () - 24) / 4;
    for (size_t b = 0; b < bandKnobs.size (); ++b)
        bandKnobs[b]->setBounds (bandBox.getX () + 12 + (int)b * bandColumn, bandBox.getY () + 30, bandColumn, 160);

    const auto motionBox = motionArea.toNearestInt ();
    const auto motionColumn = juce::jmax (0, motionBox.getWidth () - 24) / 4;
    // Left to right and row by row, these follow the focus order set in the constructor; keep the
    // two in step.
    const std::array<Knob*, 4> topRow{ &rateKnob, &depthKnob, &spreadKnob, &swirlKnob };
    const std::array<Knob*, 4> bottomRow{ &lushKnob, &widthKnob, &mixKnob, &outputKnob };
    for (int i = 0; i < 4; ++i)
    {
        const auto x = motionBox.getX () + 12 + i * motionColumn;
        topRow[(size_t)i]->setBounds (x, motionBox.getY () + 18, motionColumn, 94);
        bottomRow[(size_t)i]->setBounds (x, motionBox.getY () + 110, motionColumn, 94);
    }

    // Last, because the captions are centred under the bounds the band knobs have just been given.
    layOutRangeCaptions ();
}

// Also called once directly by the constructor. It only reads the atomics the processor publishes.
void OstrelVeruriEditor::timerCallback ()
{
    bandDisplay.placeElements ();
    bandDisplay.repaint ();

    const auto mix = mixValue.load();
    const auto phase = processor.published.masterPhase.load ();
    const auto level = processor.published.wetLevel.load ();
    // A slow swing with the phase, lifted by the wet level and scaled down with the mix. At phase
    // 0, level 0 and full mix it gives 0.125 + 0.55 = 0.675; at mix 0 a quarter of that, about
    // 0.17. At the swing's peak with level 1 the sum is 1.15, hence the limit.
    const auto pulse = juce::jlimit (
        0.0f, 1.0f,
        ((std::sin (juce::MathConstants<float>::twoPi * phase) * 0.5f + 0.5f) * 0.25f + 0.55f + level * 0.35f) *
            (mix * 0.75f + 0.25f));
    // Closes 35 % of the gap per tick: from 0 towards 1 it goes 0.35, 0.58, 0.73.
    activityGlow += (pulse - activityGlow) * 0.35f;
    repaint (activityBox ());

    // The captions follow the splits' raw values; while those stand still
    // there is no text to make and compare.
    bool captionChanged = false;
    const std::array<float, 3> splits{ splitValues[0]->load (), splitValues[1]->load (), splitValues[2]->load () };
    if (splits != captionSplits)
    {
        captionSplits = splits;
        for (int b = 0; b < 4; ++b)
        {
            // Reads the splits afresh. If one moves after the comparison above, the text is
            // already newer than captionSplits, and the next tick sees the difference and makes it
            // again.
            auto text = makeBandRangeText (b);
            if (text != bandRangeText[(size_t)b])
            {
                bandRangeText[(size_t)b] = std::move (text);
                captionChanged = true;
            }
        }
    }

    if (captionChanged)
    {
        layOutRangeCaptions ();
        repaint (bandAmountArea.toNearestInt ());
    }

    // Set on every tick, so the dial dims whichever way the switch was changed, by a click or by
    // the parameter.
    bloomKnob.setAlpha (bloomButton.getToggleState () ? 1.0f : 0.45f);

    // Halves the gap per tick: from 0 towards 1 it goes 0.5, 0.75, 0.875.
    for (size_t b = 0; b < shownBandBloom.size (); ++b)
        shownBandBloom[b] += (processor.published.bandBloom[b].load () - shownBandBloom[b]) * 0.5f;

    repaint (meterBox ());
}

// Used both to repaint and to clip the glow, so the two always agree. Anything the glow drew
// outside this box would be cut off on the layer path.
juce::Rectangle<int> OstrelVeruriEditor::activityBox () const
{
    return { (int)activityCentre.x - 15, (int)activityCentre.y - 15, 30, 30 };
}

// Two units of margin around the pills keep the soft edges of their outlines inside both the
// repaint and the clip.
juce::Rectangle<int> OstrelVeruriEditor::meterBox () const
{
    return bloomMeterArea.expanded (2.0f).toNearestInt ();
}

// Relies on formatFrequency putting a space before the unit and changing the unit at 1000. If the
// ends read "250 Hz" and "900 Hz", the first is cut to "250"; with 900 and 4000 both keep their
// units.
juce::String OstrelVeruriEditor::makeRangeText (float lo, float hi)
{
    auto from = formatFrequency (lo);
    const auto to = formatFrequency (hi);

    // The unit is said once when both ends share it.
    if ((lo < 1000.0f) == (hi < 1000.0f))
        from = from.upToFirstOccurrenceOf (" ", false, false);

    // The escaped bytes are UTF-8, and a String made from a plain char pointer expects ASCII, so
    // they have to pass through CharPointer_UTF8.
    return from + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x93 ")) + to;
}

juce::String OstrelVeruriEditor::makeBandRangeText (int band) const
{
    const auto s1 = splitValues[0]->load();
    const auto s2 = splitValues[1]->load();
    const auto s3 = splitValues[2]->load();

    switch (band)
    {
    case 0:
        return "< " + formatFrequency (s1);
    case 1:
        return makeRangeText (s1, s2);
    case 2:
        return makeRangeText (s2, s3);
    // Three splits bound four bands, so the top band has only a lower end. Any index other than 0
    // to 2 lands here too.
    default:
        return "> " + formatFrequency (s3);
    }
}

// Switches the editor's layer and the band display's backdrop together. Releasing empties the
// slots, so turning layers on again draws afresh instead of showing an old image.
void OstrelVeruriEditor::setPixelLayersEnabled (bool enabled)
{
    pixelLayersEnabled = enabled;
    stillLayer.release ();
    bandDisplay.setPaintsOwnBackdrop (enabled);
    repaint ();
}

// Needs the knobs' bounds and the caption texts, so it runs after either changes. It does not
// repaint; the caller does.
void OstrelVeruriEditor::layOutRangeCaptions ()
{
    const auto font = Typography::makeFont (8.0f, Typography::regular, 0.02f);
    const auto baseline = bandAmountArea.getY () + bandAmountArea.getHeight () - 30.0f;

    for (size_t b = 0; b < bandKnobs.size (); ++b)
        rangeCaptionLines[b] =
            Typography::TextLine (bandRangeText[b], font,
                                  (float)bandKnobs[b]->getX () + (float)bandKnobs[b]->getWidth () * 0.5f, baseline,
                                  juce::Justification::horizontallyCentred);
}

// Both routes must show the same picture. A new moving part belongs in each of them and not in
// paintStill; a new still part belongs in paintStill and in the direct route.
void OstrelVeruriEditor::paint (juce::Graphics& g)
{
    // Everything but the light's glow, the meter's levels and the range
    // captions comes from the layer; they are drawn over it in their places,
    // where nothing the layer holds is drawn after them.
    if (pixelLayersEnabled &&
        stillLayer.paint (g, getLocalBounds (), [this] (juce::Graphics& layer) { paintStill (layer); }))
    {
        // Each clipped to its own box, which holds all its pixels: the
        // renderer then works over that box, not over everything the repaint
        // spans (a tick repaints the light and the meter, far apart).
        {
            juce::Graphics::ScopedSaveState saved (g);
            if (g.reduceClipRegion (activityBox ()))
                EditorPainting::drawActivityGlow (g, activityDiscs, activityGlow);
        }
        {
            // The light's clip has to be undone first: the two boxes lie apart, so clipping to
            // both would leave nothing to draw.
            juce::Graphics::ScopedSaveState saved (g);
            if (g.reduceClipRegion (meterBox ()))
                for (size_t b = 0; b < shownBandBloom.size (); ++b)
                    paintMeterLevel (g, b);
        }
        paintRangeCaptions (g);
        paintBloomSwitchFocusRing (g);
        return;
    }

    paintHeader (g);
    EditorPainting::drawActivityLight (g, activityCentre, activityGlow);
    paintPanels (g);
    for (size_t b = 0; b < shownBandBloom.size (); ++b)
    {
        paintMeterTrack (g, b);
        paintMeterLevel (g, b);
    }
    paintRangeCaptions (g);
    paintFooter (g);
    paintBloomSwitchFocusRing (g);
}

bool OstrelVeruriEditor::keyPressed (const juce::KeyPress& key)
{
    // Keys a focused child does not use travel up to the editor. They are passed on here, so the
    // child's own Tab order stays in charge.
    if (! hasKeyboardFocus (false))
        return false;

    if (ParameterAccess::isMenuKey (key))
    {
        // A key press has no mouse position to open the menu at.
        menus.showEditorMenu (std::nullopt);
        return true;
    }

    if (! key.isKeyCode (juce::KeyPress::tabKey))
        return false;

    // Moving on from the last control wraps round to the first (and back
    // from the first to the last), as a Tab key move, so the ring shows.
    const auto controls = juce::KeyboardFocusTraverser ().getAllComponents (this);
    // front and back need at least one entry. With no focusable control the Tab is still consumed,
    // but the focus stays on the editor.
    if (! controls.empty ())
    {
        if (key.getModifiers ().isShiftDown ())
            controls.front ()->moveKeyboardFocusToSibling (false);
        else
            controls.back ()->moveKeyboardFocusToSibling (true);
    }
    return true;
}

// Painted by the editor because a component cannot draw outside its own bounds. For the 68 by 20
// button the ring measures 72.5 by 24.5, and half its height as radius makes the ends fully round.
void OstrelVeruriEditor::paintBloomSwitchFocusRing (juce::Graphics& g) const
{
    if (! bloomButton.showsFocusRing ())
        return;

    const auto ring = bloomButton.getBounds ().toFloat ().expanded (2.25f);
    g.setColour (Palette::accent);
    g.drawRoundedRectangle (ring, ring.getHeight () * 0.5f, 1.5f);
}

// Only for what depends on nothing but the size. A value read here that changes later would stay
// frozen in the layer until stillLayer.invalidate is called.
void OstrelVeruriEditor::paintStill (juce::Graphics& g)
{
    paintHeader (g);
    EditorPainting::drawActivityRing (g, activityCentre);
    paintPanels (g);
    for (size_t b = 0; b < shownBandBloom.size (); ++b)
        paintMeterTrack (g, b);
    paintFooter (g);
}

void OstrelVeruriEditor::paintHeader (juce::Graphics& g) const
{
    using namespace EditorPainting;

    const auto w = (float)getWidth ();
    const auto h = (float)getHeight ();

    // Has to come first, since it covers everything beneath it. Filling the whole area with opaque
    // colours also keeps the promise setOpaque made in the constructor.
    g.setGradientFill (
        juce::ColourGradient (theme.backgroundTop, 0.0f, 0.0f, theme.backgroundBottom.darker (0.4f), 0.0f, h, false));
    g.fillRect (0.0f, 0.0f, w, h);

    // The cast selects the overload taking 0 to 255, here 0x59 or about 35 %; the other overload
    // takes a fraction from 0 to 1.
    g.setColour (Palette::bloom.withAlpha ((juce::uint8)0x59));
    g.fillRect (0.0f, 84.0f, w, 1.0f);

    drawTitle (g, 40.0f, 48.0f, { { "OSTREL", Palette::textBright }, { "VERURI", Palette::bloom } }, 34.0f);

    g.setColour (Palette::textDim);
    Typography::drawText (g, "MULTIBAND VERURI", Typography::makeFont (9.0f, Typography::medium, 0.2f), 41.0f, 66.0f,
                          juce::Justification::left);

    const auto hintFont = Typography::makeFont (8.5f, Typography::regular, 0.02f);
    Typography::drawText (g, "Drag the dividers to set the bands.", hintFont, w - 84.0f, 44.0f,
                          juce::Justification::right);
    Typography::drawText (g, "Drag a band up or down to set its amount.", hintFont, w - 84.0f, 57.0f,
                          juce::Justification::right);
}

void OstrelVeruriEditor::paintPanels (juce::Graphics& g) const
{
    EditorPainting::drawPanel (g, bandAmountArea, theme, bandAmountTitle, 10.0f);
    EditorPainting::drawPanel (g, motionArea, theme, motionTitle, 10.0f);
    EditorPainting::drawPanel (g, bloomArea, theme, bloomTitle, 10.0f);
}

// Does not depend on the Bloom switch or the level, which is what allows it to be part of the
// still layer.
void OstrelVeruriEditor::paintMeterTrack (juce::Graphics& g, size_t band) const
{
    g.setColour (Palette::bandColours[band].withAlpha ((juce::uint8)0x0f));
    g.fillPath (meterPills[band]);
}

// Not const, because it renews the cached outline strokes when the scale changes.
void OstrelVeruriEditor::paintMeterLevel (juce::Graphics& g, size_t band)
{
    const auto colour = Palette::bandColours[band];
    const auto bloomOn = bloomButton.getToggleState ();
    const auto x = bloomMeterArea.getX () + meterPitch * (float)band;
    const auto meterY = bloomMeterArea.getY ();
    const auto meterHeight = bloomMeterArea.getHeight ();

    // The pill fills from the bottom with the band's Bloom openness.
    const auto level = juce::jlimit (0.0f, 1.0f, shownBandBloom[band]);
    {
        juce::Graphics::ScopedSaveState saved (g);
        // The whole pill is filled through a clip, so the bottom keeps its round shape at any
        // level. At level 0.5 and a height of 36 the clip covers the lower 18; at 0 it is empty
        // and only the outline shows.
        g.reduceClipRegion (
            juce::Rectangle<float> (x, meterY + meterHeight - level * meterHeight, meterPillWidth, level * meterHeight)
                .toNearestInt ());
        g.setColour (colour.withAlpha ((juce::uint8) (bloomOn ? 0x38 : 0x14)));
        g.fillPath (meterPills[band]);
    }

    // Stroked as the graphics context strokes, for its pixel scale.
    const auto scale = g.getInternalContext ().getPhysicalPixelScaleFactor ();
    // The first band painted at a new scale strokes all four outlines, and later bands and ticks
    // reuse them. Setting the scale after the loop marks the whole set as made.
    if (scale != meterStrokeScale)
    {
        for (size_t b = 0; b < meterOutlines.size (); ++b)
            juce::PathStrokeType (1.0f).createStrokedPath (meterOutlineStrokes[b], meterOutlines[b], {}, scale);
        meterStrokeScale = scale;
    }

    g.setColour (colour.withAlpha ((juce::uint8) (bloomOn ? 0x80 : 0x33)));
    g.fillPath (meterOutlineStrokes[band]);
}

void OstrelVeruriEditor::paintRangeCaptions (juce::Graphics& g) const
{
    for (size_t b = 0; b < rangeCaptionLines.size (); ++b)
    {
        g.setColour (Palette::bandColours[b]);
        rangeCaptionLines[b].draw (g);
    }
}

void OstrelVeruriEditor::paintFooter (juce::Graphics& g) const
{
    // Drawn after the panels because this hairline crosses the motion panel, 120 below its top and
    // 20 in from each side.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x0d));
    g.fillRect (motionArea.getX () + 20.0f, motionArea.getY () + 120.0f, motionArea.getWidth () - 40.0f, 1.0f);

    EditorPainting::drawWordmark (g, { 0.0f, 0.0f, (float)getWidth (), (float)getHeight () }, theme);
}
