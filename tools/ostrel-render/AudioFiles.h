#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

struct AudioInput
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::String error; // one line, empty when the file can be rendered
};

// Opens a WAV, AIFF or FLAC file, recognised by its contents, not its name.
AudioInput openAudioInput (const juce::File& file);

// True when both paths exist and name the same file, whatever the spelling
// or links in between.
bool isSameFile (const juce::File& a, const juce::File& b);

// A WAV file written beside its destination and moved into place only when
// complete, so a failed render leaves no half-written file behind.
class WavOutput
{
public:
    ~WavOutput();

    // Returns an error line, or an empty string when the file is ready.
    juce::String open (const juce::File& destination, double sampleRate, int numChannels, bool asFloat);
    bool write (const juce::AudioBuffer<float>& block);
    juce::String commit ();

private:
    juce::File destination, partial;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};
