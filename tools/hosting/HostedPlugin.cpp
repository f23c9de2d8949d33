/*
 * Loads a plug-in by its file name and gives callers one set of functions for both formats.
 * loadPlugin picks the CLAP or VST3 loader; the state and refusal functions then tell the formats
 * apart by a dynamic cast to ClapPluginInstance, so they need no record of how the instance was
 * loaded. Parameter lookup goes from a string identifier through its hash to the id the hosting
 * side reports.
 */
#include "HostedPlugin.h"

#include "ClapHostedPlugin.h"

namespace hosting
{
namespace
{
    // The framework's hosting opens a bundle folder on Linux and macOS, but on
    // Windows only the module file inside it, which is where Windows hosts
    // look too; so a bundle folder given there means its 64-bit module.
    juce::File moduleToOpen (const juce::File& bundle)
    {
#if JUCE_WINDOWS
        // The module carries the bundle's own name: "Foo.vst3" leads to
        // "Foo.vst3/Contents/x86_64-win/Foo.vst3".
        if (bundle.isDirectory())
            return bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
#endif
        return bundle;
    }
} // namespace

LoadedPlugin loadVst3 (const juce::File& bundle, double sampleRate, int blockSize)
{
    if (! bundle.exists())
        return { nullptr, "plug-in not found: " + bundle.getFullPathName() };

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    const auto module = moduleToOpen (bundle).getFullPathName();

    if (format.fileMightContainThisPluginType (module))
        format.findAllTypesForFile (descriptions, module);

    // The first description that is not an instrument decides the result: if it cannot be created,
    // its error is returned and later ones are not tried.
    for (auto* description : descriptions)
    {
        if (description->isInstrument)
            continue;

        juce::String error;
        auto instance = format.createInstanceFromDescription (*description, sampleRate, blockSize, error);

        if (instance != nullptr)
            return { std::move (instance), {} };

        return { nullptr, "cannot load VST3 plug-in " + bundle.getFullPathName() + ": " + error };
    }

    return { nullptr, "not a VST3 effect bundle: " + bundle.getFullPathName() };
}

bool isClapModule (const juce::File& file)
{
    return file.hasFileExtension (".clap");
}

LoadedPlugin loadPlugin (const juce::File& file, double sampleRate, int blockSize)
{
    return isClapModule (file) ? loadClap (file, sampleRate, blockSize) : loadVst3 (file, sampleRate, blockSize);
}

juce::String saveState (juce::AudioPluginInstance& plugin, juce::MemoryBlock& state)
{
    // For other instances the cast gives null, and the framework's own call, which returns no
    // error, is used.
    if (auto* clap = dynamic_cast<ClapPluginInstance*> (&plugin))
        return clap->saveState (state);
    plugin.getStateInformation (state);
    return {};
}

juce::String restoreState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    if (auto* clap = dynamic_cast<ClapPluginInstance*> (&plugin))
        return clap->restoreState (state);
    // The framework takes the size as an int, hence the cast from size_t.
    plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    return {};
}

juce::String refusalOf (const juce::AudioPluginInstance& plugin)
{
    if (auto* clap = dynamic_cast<const ClapPluginInstance*> (&plugin))
        return clap->refusal();
    return {};
}

juce::String editorRefusalOf (const juce::AudioPluginInstance& plugin)
{
    if (auto* clap = dynamic_cast<const ClapPluginInstance*> (&plugin))
        return clap->editorRefusal();
    return {};
}

juce::uint32 vst3ParameterId (const juce::String& identifier)
{
    // The mask keeps the id within 0 to 2147483647: a hash of -1, all bits set, becomes
    // 2147483647.
    return static_cast<juce::uint32> (identifier.hashCode()) & 0x7fffffffu;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& identifier)
{
    // The hosting side reports a VST3 parameter's id as its decimal number.
    const auto wanted = juce::String (vst3ParameterId (identifier));

    // Ids are compared as text, and the first match is returned.
    for (int i = 0; i < plugin.getParameters().size(); ++i)
        if (auto* parameter = plugin.getHostedParameter (i);
            parameter != nullptr && parameter->getParameterID() == wanted)
            return parameter;

    return nullptr;
}
} // namespace hosting
