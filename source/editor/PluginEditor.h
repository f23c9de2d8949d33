#pragma once

#include "controls/BandDisplay.h"
#include "controls/Knob.h"
#include "controls/OstrelLookAndFeel.h"
#include "controls/SwitchButton.h"
#include "editor/EditorPainting.h"
#include "editor/PanelGroup.h"
#include "editor/PixelLayer.h"
#include "editor/Typography.h"
#include "menus/EditorMenus.h"
#include "tessel/VersionTag.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

class OstrelVeruriProcessor;

// The plug-in's fixed-size window: the band display, thirteen knobs in three
// panels, the Bloom switch and the version tag, animated by a 40 Hz timer
// from the values the processor publishes.
class OstrelVeruriEditor final : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit OstrelVeruriEditor (OstrelVeruriProcessor& processorToEdit);
    ~OstrelVeruriEditor () override;

    void paint (juce::Graphics& g) override;
    void resized () override;
    void timerCallback () override;

    // Holding the focus itself, the editor passes it to the first control at
    // Tab (the last at Shift-Tab) and opens its menu at Shift+F10; it uses no
    // other key.
    bool keyPressed (const juce::KeyPress& key) override;

    // The popup-menu click where no control is opens the editor's menu.
    void mouseDown (const juce::MouseEvent& e) override;

    // The host's content scale, times the zoom the user chose: the framework
    // sizes and draws the window for the product, so it stays sharp.
    void setScaleFactor (float newScale) override;
    float getZoom () const noexcept { return zoom; }
    // Zooms this editor and remembers the zoom for every editor opened later.
    void setZoom (float newZoom);

    EditorMenus& getMenus () noexcept { return menus; }
    // What a knob's or a band display element's menu acts on.
    EditorMenus::Control controlOf (Knob& knob);
    EditorMenus::Control controlOfElement (int elementIndex);

    // The Bloom switch shows a focus ring while its focus came from the Tab key.
    bool showsBloomSwitchFocusRing () const noexcept { return bloomButton.showsFocusRing (); }

    // The caption of a frequency range; the unit of lo is dropped when both
    // lie on the same side of 1 kHz ("1 – 4 kHz", "200 Hz – 1 kHz").
    static juce::String makeRangeText (float lo, float hi);

    // The animated state the painting reads.
    float getActivityGlow () const noexcept { return activityGlow; }
    float getShownBandBloom (int band) const noexcept { return shownBandBloom[(size_t)band]; }
    const juce::String& getBandRangeText (int band) const noexcept { return bandRangeText[(size_t)band]; }

    // On (the default), what never moves is drawn once per size and scale into
    // pixel layers (the editor's own and the band display's) and copied on
    // every repaint; off, every repaint draws every shape. The two give the
    // same pixels; off serves as the reference.
    void setPixelLayersEnabled (bool enabled);
    int stillLayerDrawCount () const noexcept { return stillLayer.timesDrawn (); }

private:
    juce::String makeBandRangeText (int band) const;
    void layOutRangeCaptions ();

    // What the timer repaints of the light and of the meter.
    juce::Rectangle<int> activityBox () const;
    juce::Rectangle<int> meterBox () const;

    void paintStill (juce::Graphics& g);
    void paintHeader (juce::Graphics& g) const;
    void paintPanels (juce::Graphics& g) const;
    void paintFooter (juce::Graphics& g) const;
    void paintMeterTrack (juce::Graphics& g, size_t band) const;
    void paintMeterLevel (juce::Graphics& g, size_t band);
    void paintRangeCaptions (juce::Graphics& g) const;
    void paintBloomSwitchFocusRing (juce::Graphics& g) const;

    OstrelVeruriProcessor& processor;

    // Raw values the 40 Hz timer reads, looked up once rather than by name
    // on every tick.
    const std::atomic<float>& mixValue;
    const std::array<const std::atomic<float>*, 3> splitValues;

    OstrelLookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow;
    BandDisplay bandDisplay;

    std::array<std::unique_ptr<Knob>, 4> bandKnobs;
    Knob rateKnob;
    Knob depthKnob;
    Knob spreadKnob;
    Knob swirlKnob;
    Knob lushKnob;
    Knob widthKnob;
    Knob mixKnob;
    Knob outputKnob;
    Knob bloomKnob;

    SwitchButton bloomButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bloomAttachment;

    juce::Rectangle<float> bandArea;
    juce::Rectangle<float> bandAmountArea;
    juce::Rectangle<float> motionArea;
    juce::Rectangle<float> bloomArea;
    juce::Rectangle<float> bloomMeterArea;

    std::array<float, 4> shownBandBloom{ 1.0f, 1.0f, 1.0f, 1.0f };
    juce::Point<float> activityCentre;
    float activityGlow = 0.0f;
    std::array<juce::String, 4> bandRangeText;
    std::array<float, 3> captionSplits{ -1.0f, -1.0f, -1.0f };

    tessel::VersionTag versionTag;

    // The panels as groups for screen readers, and the switch's focus ring.
    PanelGroup bandAmountGroup;
    PanelGroup motionGroup;
    PanelGroup bloomGroup;

    // Kept between paints: the layer of what never moves, the meter's shapes
    // (made with the layout; outlines stroked once per pixel scale) and the
    // captions' glyphs (laid out again only when their text changes).
    PixelLayer stillLayer;
    bool pixelLayersEnabled = true;
    EditorPainting::ActivityDiscs activityDiscs;
    std::array<juce::Path, 4> meterPills;
    std::array<juce::Path, 4> meterOutlines;
    std::array<juce::Path, 4> meterOutlineStrokes;
    float meterStrokeScale = 0.0f;
    std::array<Typography::TextLine, 4> rangeCaptionLines;

    void applyScale ();

    float hostScale = 1.0f;
    float zoom = 1.0f;
    // Last, so its menus and overlays go before any control they act on.
    EditorMenus menus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelVeruriEditor)
};
