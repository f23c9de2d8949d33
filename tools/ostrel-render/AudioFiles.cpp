#include "AudioFiles.h"

#include <sys/stat.h>

AudioInput openAudioInput (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (file.isDirectory())
        return { nullptr, "input is a folder, not an audio file: " + path };

    if (! file.existsAsFile())
        return { nullptr, "input file not found: " + path };

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
        return { nullptr, "cannot read input file " + path + ": " + stream->getStatus().getErrorMessage() };

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
#if JUCE_USE_FLAC // the Windows build has no FLAC library
    formats.registerFormat (new juce::FlacAudioFormat(), false);
#endif

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr)
        return { nullptr, "not a WAV, AIFF or FLAC file: " + path };

    if (reader->numChannels < 1 || reader->numChannels > 2)
        return { nullptr, "input has " + juce::String (reader->numChannels) +
                              " channels, only mono and stereo are rendered: " + path };

    if (reader->sampleRate < 8000.0 || reader->sampleRate > 768000.0)
        return { nullptr, "input has an unusable sample rate (" + juce::String (reader->sampleRate) + " Hz): " + path };

    if (reader->lengthInSamples <= 0)
        return { nullptr, "input holds no audio: " + path };

    return { std::move (reader), {} };
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    struct stat first
    {
    }, second{};

    if (::stat (a.getFullPathName().toRawUTF8(), &first) != 0 || ::stat (b.getFullPathName().toRawUTF8(), &second) != 0)
        return false;

    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

WavOutput::~WavOutput()
{
    writer.reset();

    if (partial != juce::File())
        partial.deleteFile();
}

juce::String WavOutput::open (const juce::File& file, double sampleRate, int numChannels, bool asFloat)
{
    destination = file;
    const auto path = destination.getFullPathName();

    if (destination.isDirectory())
        return "output is a folder: " + path;

    if (! destination.getParentDirectory().isDirectory())
        return "cannot write output " + path + ": its folder does not exist";

    auto candidate = destination.getSiblingFile ("." + destination.getFileName() + ".partial");
    auto stream = std::make_unique<juce::FileOutputStream> (candidate);

    if (stream->failedToOpen())
        return "cannot write output " + path + ": " + stream->getStatus().getErrorMessage();

    partial = candidate;
    stream->setPosition (0);
    stream->truncate();

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels),
                                       asFloat ? 32 : 24, {}, 0));

    if (writer == nullptr)
        return "cannot write a WAV file at " + juce::String (sampleRate) + " Hz: " + path;

    stream.release(); // the writer owns it now
    return {};
}

bool WavOutput::write (const juce::AudioBuffer<float>& block)
{
    return writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
}

juce::String WavOutput::commit()
{
    writer.reset();

    if (! partial.moveFileTo (destination))
        return "cannot write output " + destination.getFullPathName() + ": moving the finished file into place failed";

    partial = juce::File();
    return {};
}
