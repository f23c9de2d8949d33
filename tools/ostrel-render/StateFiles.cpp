#include "StateFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>

StateFile readStateFile (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (file.isDirectory())
        return { {}, "state file is a folder: " + path };

    if (! file.existsAsFile())
        return { {}, "state file not found: " + path };

    juce::FileInputStream stream (file);

    if (stream.failedToOpen())
        return { {}, "cannot read state file " + path + ": " + stream.getStatus().getErrorMessage() };

    StateFile state;
    stream.readIntoMemoryBlock (state.data);

    // The hosting side wraps the plug-in's component and controller states
    // in one XML element of this name.
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary (state.data.getData(), static_cast<int> (state.data.getSize()));

    if (xml == nullptr || ! xml->hasTagName ("VST3PluginState"))
        return { {}, "not a state saved by ostrel-render: " + path };

    return state;
}

juce::String stateOutputProblem (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (file.isDirectory())
        return "state output is a folder: " + path;

    if (! file.getParentDirectory().isDirectory())
        return "cannot write state file " + path + ": its folder does not exist";

    return {};
}

juce::String writeStateFile (const juce::File& file, const juce::MemoryBlock& data)
{
    if (auto problem = stateOutputProblem (file); problem.isNotEmpty())
        return problem;

    const auto path = file.getFullPathName();
    juce::TemporaryFile temporary (file);

    if (! temporary.getFile().replaceWithData (data.getData(), data.getSize()) ||
        ! temporary.overwriteTargetFileWithTemporary())
        return "cannot write state file " + path;

    return {};
}
