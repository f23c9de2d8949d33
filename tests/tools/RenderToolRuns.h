#pragma once

// ostrel-render run as a user runs it, and what its runs leave: the
// helpers the tool's tests share.
#include <juce_audio_formats/juce_audio_formats.h>

#include <map>

struct ToolRun
{
    int exitCode = -1;
    juce::String out, err;
};

// The command a cross-built ostrel-render runs under, from the environment
// ("qemu-aarch64-static -cpu cortex-a72" when scripts/test-arm64 runs these
// tests); empty for a native build.
inline juce::StringArray emulator ()
{
    auto words =
        juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("OSTREL_TEST_EMULATOR", {}), false);
    words.removeEmptyStrings();
    return words;
}

// Runs ostrel-render in the given working folder, stdout and stderr apart,
// started through the wrapper command when one is given (e.g. xvfb-run).
inline ToolRun runTool (const juce::File& workingFolder, const juce::StringArray& arguments,
                        const juce::StringArray& wrapper = {})
{
    const auto errFile = workingFolder.getSiblingFile (workingFolder.getFileName() + ".stderr");
    juce::StringArray command{ "/bin/sh",
                               "-c",
                               "cd \"$1\" && err=\"$2\" && shift 2 && exec \"$@\" 2>\"$err\"",
                               "sh",
                               workingFolder.getFullPathName(),
                               errFile.getFullPathName() };
    command.addArray (wrapper);
    command.addArray (emulator());
    command.add (OSTREL_RENDER);
    command.addArray (arguments);

    juce::ChildProcess process;
    ToolRun run;

    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return run;

    run.out = process.readAllProcessOutput();

    // The exit code is only known once the process is reaped.
    if (! process.waitForProcessToFinish (120000))
        return run;

    run.exitCode = static_cast<int> (process.getExitCode());
    run.err = errFile.loadFileAsString();
    errFile.deleteFile();
    return run;
}

inline juce::File factoryPreset (const juce::String& name)
{
    return juce::File (OSTREL_FACTORY_PRESET_FOLDER).getChildFile (name + ".vstpreset");
}

// "  11  split2  Split Body/Mids  1 kHz  1.5 kHz": identifier -> current text.
inline std::map<juce::String, juce::String> currentValues (const juce::String& info)
{
    std::map<juce::String, juce::String> values;
    for (const auto& line : juce::StringArray::fromLines (info))
    {
        auto words = juce::StringArray::fromTokens (line, false);
        words.removeEmptyStrings();
        if (words.size() > 2 && words[0].containsOnly ("0123456789"))
            values[words[1]] = line.fromLastOccurrenceOf ("  ", false, false);
    }
    return values;
}

struct DecodedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

inline DecodedAudio readAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    DecodedAudio decoded;

    if (reader == nullptr)
        return decoded;

    decoded.sampleRate = reader->sampleRate;
    decoded.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&decoded.samples, 0, decoded.samples.getNumSamples(), 0, true, true);
    return decoded;
}
