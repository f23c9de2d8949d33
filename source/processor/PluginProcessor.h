#pragma once

#include "dsp/engine/ChorusEngine.h"
#include "dsp/engine/PublishedValues.h"
#include "presets/ABCompare.h"
#include "presets/PresetLibrary.h"
#include "processor/BypassFader.h"
#include "processor/HostSafeParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

class OstrelVeruriProcessor final : public juce::AudioProcessor
{
public:
    OstrelVeruriProcessor();
    ~OstrelVeruriProcessor() override = default;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}

    // Clears the chorus and ends any bypass fade, to where preparation leaves
    // them, parameters unchanged. Hosts may call it on the audio thread, so
    // it allocates nothing and takes no lock.
    void reset() noexcept override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return JucePlugin_Name; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool supportsMPE() const override { return false; }
    double getTailLengthSeconds() const override { return 0.05; }

    // One program, named so that hosts and validators never see a blank preset.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override { return index == 0 ? "Default" : juce::String(); }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    static constexpr const char* stateType = "OstrelVeruri";

    // The block's XML when it is a state this plug-in restores, else null
    // (a damaged or foreign block, which setStateInformation ignores).
    static std::unique_ptr<juce::XmlElement> restorableState (const void* data, int sizeInBytes);

    // Whether the input has been silent long enough for the output to be
    // silent as well, with no bypass fade under way. Audio thread.
    bool isResting() const noexcept { return engine.isIdle() && bypassFader.getGain() == bypassFader.target; }

    juce::AudioProcessorValueTreeState apvts;
    PublishedValues published;

    // The editor's preset list and A/B slots, kept while the processor
    // lives so they outlast the editor's window; message thread only.
    PresetLibrary presetLibrary { *this, apvts };
    ABCompare abCompare { apvts };

private:
    void processSubBlocks (juce::AudioBuffer<float>& buffer) noexcept;
    struct SavedValue
    {
        FiniteFloatParameter* parameter;
        float value;
    };
    void holdSavedValuesExactly (const std::vector<SavedValue>& saved);
    EngineParameters fetchParameterPointers();

    BypassFader bypassFader;
    ChorusEngine engine;
    // Written on the message thread, read on the audio thread.
    std::atomic<bool> prepared { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelVeruriProcessor)
};
