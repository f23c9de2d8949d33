#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PixelLayer.h"
#include "editor/Typography.h"

#include <array>
#include <atomic>
#include <functional>
#include <optional>

class OstrelVeruriProcessor;

// The four bands across the audible range: dividers dragged sideways set the
// split frequencies, bands dragged up or down set their amounts, and each band
// shows its chorus as moving waves. The editor's timer repaints it to animate.
class BandDisplay final : public juce::Component, public juce::TooltipClient
{
public:
    explicit BandDisplay (OstrelVeruriProcessor& processorToShow);
    ~BandDisplay() override;

    void paint (juce::Graphics& g) override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    juce::String getTooltip () override;

    // Geometry: a logarithmic axis from 20 Hz to 20 kHz across the plot, with
    // a 38 px caption strip above it and a 20 px scale strip below.
    juce::Rectangle<float> plotArea () const;
    float xForFrequency (float hz) const;
    float frequencyForX (float x) const;
    float splitFrequency (int split) const;

    // The divider within 8 px of x (the nearer one, the lower on a tie), or -1.
    int splitAt (float x) const;
    // The band under the position in the caption strip or the plot, or -1.
    int bandAt (juce::Point<float> position) const;

    // A split frequency kept a factor 1.5 from its neighbours and within its range.
    float limitSplit (int split, float hz) const;

    // For the keyboard and screen readers the display is a group of seven
    // adjustable elements, in this order: the three splits, then the four
    // band amounts. They paint nothing and take no mouse; the display draws
    // the focus ring of the one that has focus from the Tab key.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler () override;
    void resized () override;
    static constexpr int numElements = 7;

    // Puts each element where it is seen, for a screen reader's highlight: a
    // split on its divider's tag column, an amount on its band. The editor
    // calls it as the splits move.
    void placeElements ();
    juce::Component& element (int index) const;
    int focusRingElement () const noexcept { return ringElement; }

    // The popup-menu click asks for the menu of the split under the mouse,
    // else of the band under it, else (the scale strip, the margins) for
    // the editor's; Shift+F10 on a focused element for that element's.
    std::function<void (int elementIndex, std::optional<juce::Point<int>> screenPosition)> onElementMenu;
    std::function<void (juce::Point<int> screenPosition)> onBackgroundMenu;
    // The element under a position: a split, else a band amount, else -1.
    int elementAt (juce::Point<float> position) const;
    juce::RangedAudioParameter* elementParameter (int elementIndex) const;
    // The plain value an element can take for the one asked for.
    float limitElementValue (int elementIndex, float plainValue) const;

    // On, the display draws its parent's picture beneath itself together with
    // what never moves (panel, grid, captions) into a pixel layer, copied on
    // every repaint, and says it is opaque, so nothing is painted beneath it.
    // The parent must be opaque and its paint must draw what lies there.
    void setPaintsOwnBackdrop (bool shouldPaint);
    int stillLayerDrawCount () const noexcept { return stillLayer.timesDrawn (); }

private:
    class Element;
    friend class Element;

    static constexpr int numSplits = 3;
    static constexpr int firstAmount = numSplits;
    static constexpr float plotLeft = 8.0f;
    static constexpr float plotTop = 38.0f;

    // An amount of 1 lifts a band's wave by this share of the plot height; a
    // band drag uses the same share per pixel, so the wave follows the mouse.
    static constexpr float amountLift = 0.68f;

    void updateHover (juce::Point<float> position);
    juce::RangedAudioParameter* draggedParameter () const;

    // What one paint reads, once.
    struct Frame
    {
        juce::Rectangle<float> plot;
        std::array<float, 5> edges; // plot left, the three dividers, plot right
        std::array<float, 4> amounts;
        float depth, lush, rate, spread;
    };

    // The shapes of a band's waves, kept while the band does not move.
    struct BandArt
    {
        std::array<float, 10> key{};
        bool made = false;
        juce::Path area;
        std::array<juce::Path, 3> voices;
        juce::Path main;
    };

    // A divider's line, pill and value, kept while it stays where it is.
    struct DividerArt
    {
        std::array<float, 5> key{};
        bool made = false;
        juce::Path line;
        juce::Path pill;
        juce::Path outline;
        Typography::TextLine value;
    };

    Frame readFrame () const;
    void paintBackdrop (juce::Graphics& g);
    void paintStill (juce::Graphics& g, const Frame& frame) const;
    void paintBand (juce::Graphics& g, int band, const Frame& frame);
    void paintCaption (juce::Graphics& g, int band, const Frame& frame) const;
    void paintDivider (juce::Graphics& g, int split, const Frame& frame);
    void paintFocusRing (juce::Graphics& g, const Frame& frame) const;
    void showFocusRing (int elementIndex);

    OstrelVeruriProcessor& processor;

    // split1, split2, split3, amtlow, amtbody, amtmids, amtair.
    std::array<juce::RangedAudioParameter*, 7> params{};

    // Plain values of the global settings the waves follow.
    std::atomic<float>* depthValue = nullptr;
    std::atomic<float>* lushValue = nullptr;
    std::atomic<float>* rateValue = nullptr;
    std::atomic<float>* spreadValue = nullptr;

    int hoverSplit = -1;
    int hoverBand = -1;
    int dragSplit = -1;
    int dragBand = -1;
    float dragStartValue = 0.0f;

    const juce::Font gridFont;
    const juce::Font nameFont;
    const juce::Font rateFont;
    const juce::Font pillFont;

    std::array<std::unique_ptr<Element>, numElements> elements;
    int ringElement = -1;

    PixelLayer stillLayer;
    std::array<float, 11> stillKey{};
    std::array<BandArt, 4> bandArt;
    std::array<DividerArt, 3> dividerArt;
    juce::Path wave;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandDisplay)
};
