// Writes the built-in demo phrase of ostrel-render, dry, as a 32-bit float
// stereo WAV file: the input other hosts render through the plug-in so that
// their output can be compared with ostrel-render's.
#include "Demo.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: ostrel_demo_phrase OUTPUT.wav\n";
        return 2;
    }

    const auto phrase = synthesizeDemo (demoSampleRate);
    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat wav;
    // 32 bits a sample is the WAV format's float form.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        stream->openedOk() ? wav.createWriterFor (stream.get(), demoSampleRate,
                                                  static_cast<unsigned int> (phrase.getNumChannels()), 32, {}, 0)
                           : nullptr);
    if (writer != nullptr)
        stream.release(); // the writer owns it now

    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (phrase, 0, phrase.getNumSamples()))
    {
        std::cerr << "ostrel_demo_phrase: could not write " << file.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
