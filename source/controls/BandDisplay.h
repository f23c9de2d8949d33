#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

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

private:
    static constexpr int numSplits = 3;
    static constexpr int firstAmount = numSplits;
    static constexpr float plotLeft = 8.0f;
    static constexpr float plotTop = 38.0f;

    // An amount of 1 lifts a band's wave by this share of the plot height; a
    // band drag uses the same share per pixel, so the wave follows the mouse.
    static constexpr float amountLift = 0.68f;

    void updateHover (juce::Point<float> position);
    juce::RangedAudioParameter* draggedParameter () const;

    void paintBand (juce::Graphics& g, int band, float left, float right, float depth, float lush) const;
    void paintCaption (juce::Graphics& g, int band, float left, float right, float rate, float spread) const;
    void paintDivider (juce::Graphics& g, int split, float x) const;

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandDisplay)
};
