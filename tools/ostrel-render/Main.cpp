#include "AudioFiles.h"
#include "Demo.h"
#include "HostedPlugin.h"
#include "Info.h"
#include "Options.h"
#include "ParameterValues.h"
#include "PresetChoice.h"
#include "Render.h"
#include "Screenshot.h"
#include "StateFiles.h"

#include <csignal>
#include <iostream>

// ostrel-render: a command-line VST3 and CLAP host that runs audio through
// the plug-in this build produces (or another bundle or module) and writes a
// WAV file.
namespace
{
constexpr int failedExit = 1;
constexpr int usageExit = 2;

int fail (const juce::String& message, int exitCode = failedExit)
{
    // Exactly one line, whatever the message was built from.
    std::cerr << "ostrel-render: " << message.replaceCharacters ("\r\n", "  ").trimEnd() << std::endl;
    return exitCode;
}

juce::File defaultOutputFor (const juce::File& input)
{
    if (input == juce::File())
        return juce::File::getCurrentWorkingDirectory().getChildFile ("ostrel-demo.wav");

    return input.getSiblingFile (input.getFileNameWithoutExtension() + "-ostrel.wav");
}

struct Source
{
    RenderJob job;
    juce::String name;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> demo;
};

juce::String openSource (const Options& options, Source& source)
{
    if (options.input == juce::File())
    {
        source.demo = synthesizeDemo (demoSampleRate);
        source.name = "the built-in demo";
        source.job.sampleRate = demoSampleRate;
        source.job.length = source.demo.getNumSamples();
        source.job.read =
            [&demo = source.demo] (juce::AudioBuffer<float>& destination, juce::int64 start, int numSamples)
        {
            for (int channel = 0; channel < 2; ++channel)
                destination.copyFrom (channel, 0, demo, channel, static_cast<int> (start), numSamples);
        };
        return {};
    }

    auto input = openAudioInput (options.input);

    if (input.reader == nullptr)
        return input.error;

    source.reader = std::move (input.reader);
    source.name = options.input.getFullPathName();
    source.job.sampleRate = source.reader->sampleRate;
    source.job.length = source.reader->lengthInSamples;
    source.job.read =
        [&reader = *source.reader] (juce::AudioBuffer<float>& destination, juce::int64 start, int numSamples)
    {
        // A mono file feeds both channels.
        reader.read (&destination, 0, numSamples, start, true, true);
    };
    return {};
}

int run (const Options& options)
{
    const auto settings = normaliseSettings (options.settings);

    if (settings.error.isNotEmpty())
        return fail (settings.error);

    StateFile stateIn;

    if (options.stateIn != juce::File())
    {
        stateIn = readStateFile (options.stateIn);

        if (stateIn.error.isNotEmpty())
            return fail (stateIn.error);
    }

    if (options.task == Task::listPresets)
    {
        juce::String error;
        const auto presets = factoryPresetsOf (options.plugin, error);
        if (error.isNotEmpty())
            return fail (error);
        if (presets.empty())
            return fail ("no factory presets in " + options.plugin.getFullPathName());
        std::cout << describeFactoryPresets (presets);
        return 0;
    }

    ChosenPreset preset;

    if (options.preset.isNotEmpty())
    {
        preset = choosePreset (options.preset, options.plugin);

        if (preset.error.isNotEmpty())
            return fail (preset.error);
    }

    if (options.task == Task::screenshot)
        if (auto problem = screenshotOutputProblem (options.screenshot); problem.isNotEmpty())
            return fail (problem);

    if (options.stateOut != juce::File())
        if (auto problem = stateOutputProblem (options.stateOut); problem.isNotEmpty())
            return fail (problem);

    Source source;
    WavOutput output;
    const auto outputFile = options.output != juce::File() ? options.output : defaultOutputFor (options.input);

    if (options.task == Task::render)
    {
        if (auto error = openSource (options, source); error.isNotEmpty())
            return fail (error);

        for (const auto& protectedFile : { options.input, options.stateIn })
            if (isSameFile (outputFile, protectedFile) || isSameFile (options.stateOut, protectedFile))
                return fail ("refusing to overwrite an input file: " + protectedFile.getFullPathName());

        source.job.blockSize = options.blockSize;
        source.job.bypass = options.bypass;

        if (auto error = output.open (outputFile, source.job.sampleRate, 2, options.floatOutput); error.isNotEmpty())
            return fail (error);
    }

    auto loaded = hosting::loadPlugin (options.plugin, source.job.sampleRate, options.blockSize);

    if (loaded.instance == nullptr)
        return fail (loaded.error);

    auto& plugin = *loaded.instance;

    if (stateIn.data.getSize() > 0)
        if (auto error = hosting::restoreState (plugin, stateIn.data); error.isNotEmpty())
            return fail (error + " in " + options.stateIn.getFullPathName());

    if (preset.isChosen())
        if (auto error = applyPreset (plugin, preset); error.isNotEmpty())
            return fail (error);

    for (const auto& setting : settings.settings)
    {
        auto* parameter = hosting::findParameter (plugin, setting.identifier);

        if (parameter == nullptr)
            return fail ("the plug-in has no parameter '" + setting.identifier + "'");

        if (auto error = applySetting (*parameter, setting); error.isNotEmpty())
            return fail (error);
    }

    if (options.task == Task::info)
        std::cout << describePlugin (plugin);

    if (options.task == Task::screenshot)
    {
        if (auto error = saveEditorScreenshot (plugin, options.screenshot, options.rightClick, options.keys); error.isNotEmpty())
            return fail (error);

        std::cout << "Saved the editor of " << plugin.getName() << " to " << options.screenshot.getFullPathName()
                  << std::endl;
    }

    if (options.task == Task::render)
    {
        if (auto error = render (plugin, source.job, output); error.isNotEmpty())
            return fail (error);

        if (auto error = output.commit(); error.isNotEmpty())
            return fail (error);

        std::cout << "Rendered " << source.name << " (" << source.job.length << " samples at " << source.job.sampleRate
                  << " Hz) to " << outputFile.getFullPathName() << std::endl;
    }

    if (options.stateOut != juce::File())
    {
        juce::MemoryBlock state;

        if (auto error = hosting::saveState (plugin, state); error.isNotEmpty())
            return fail (error);

        if (auto error = writeStateFile (options.stateOut, state); error.isNotEmpty())
            return fail (error);
    }

    return 0;
}

// The plug-in a bare ostrel-render runs: the bundle installed beside it
// (bin/ -> lib/vst3/, as the Debian package lays it out), else the one the
// build that made it produced.
juce::File defaultPlugin()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    const auto installed = folder.getSiblingFile ("lib").getChildFile ("vst3").getChildFile (OSTREL_PLUGIN_BUNDLE_NAME);

    return installed.exists() ? installed : folder.getChildFile (OSTREL_BUILD_PLUGIN_FROM_RENDER);
}
} // namespace

int main (int argc, char* argv[])
{
   #if JUCE_LINUX
    // As hosts do: a plug-in's thread that writes to a socket closed under it
    // (the framework's message queue as the module shuts down) gets an error
    // instead of ending the render; a docs build saw exactly that once.
    std::signal (SIGPIPE, SIG_IGN);
   #endif

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseOptions (arguments, defaultPlugin());

    if (parsed.error.isNotEmpty())
        return fail (parsed.error, usageExit);

    if (parsed.options.task == Task::help)
    {
        std::cout << usageText();
        return 0;
    }

    // Checked before JUCE starts: without a display a hosted editor crashes,
    // and the process has to be set up for X before anything opens it.
    if (parsed.options.task == Task::screenshot)
        if (auto error = prepareDisplayForEditor(); error.isNotEmpty())
            return fail (error);

    // VST3 hosting runs on the message thread: this one.
    juce::ScopedJuceInitialiser_GUI juce;
    return run (parsed.options);
}
