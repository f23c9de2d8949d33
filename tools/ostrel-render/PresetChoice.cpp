#include "PresetChoice.h"

#include "PresetFiles.h"

#include <algorithm>

namespace
{
juce::File presetFolderOf (const juce::File& bundle)
{
    return bundle.getChildFile ("Contents").getChildFile ("Resources").getChildFile ("Presets");
}

juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}
} // namespace

std::vector<FactoryPresetEntry> factoryPresetsOf (const juce::File& plugin, juce::String& error)
{
    std::vector<FactoryPresetEntry> entries;

    if (hosting::isClapModule (plugin))
    {
        auto found = hosting::clapFactoryPresets (plugin);
        error = found.error;
        for (auto& preset : found.presets)
            entries.push_back ({ preset.name, preset.category, {}, std::move (preset) });
        return entries;
    }

    for (const auto& file : presetFolderOf (plugin).findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
    {
        const auto contents = presets::readPresetFile (contentsOf (file));
        if (contents.error.isNotEmpty())
            continue;
        auto name = presets::metaInfoAttribute (contents.metaInfo, "Name");
        entries.push_back ({ name.isNotEmpty() ? name : file.getFileNameWithoutExtension(),
                             presets::metaInfoAttribute (contents.metaInfo, "MusicalCategory"), file, std::nullopt });
    }

    std::sort (entries.begin(), entries.end(),
               [] (const auto& a, const auto& b)
               { return a.category != b.category ? a.category < b.category : a.name < b.name; });
    return entries;
}

juce::String describeFactoryPresets (const std::vector<FactoryPresetEntry>& presets)
{
    int categoryWidth = 8;
    for (const auto& preset : presets)
        categoryWidth = std::max (categoryWidth, preset.category.length());

    juce::String text = juce::String ("Category").paddedRight (' ', categoryWidth) + "  Name\n";
    for (const auto& preset : presets)
        text << preset.category.paddedRight (' ', categoryWidth) << "  " << preset.name << "\n";
    return text;
}

ChosenPreset choosePreset (const juce::String& nameOrPath, const juce::File& plugin)
{
    const auto asFile = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrPath);
    juce::File file;

    if (asFile.existsAsFile())
        file = asFile;
    else if (nameOrPath.endsWithIgnoreCase (".vstpreset"))
        return { {}, {}, "preset file not found: " + asFile.getFullPathName() };
    else
    {
        juce::String error;
        const auto presets = factoryPresetsOf (plugin, error);
        if (error.isNotEmpty())
            return { {}, {}, error };

        for (const auto& preset : presets)
            if (preset.name.equalsIgnoreCase (nameOrPath.trim()))
            {
                if (preset.clap.has_value())
                    return { {}, preset.clap, {} };
                file = preset.file;
            }

        if (file == juce::File())
            return { {},
                     {},
                     "no factory preset named '" + nameOrPath + "'" +
                         (presets.empty() ? " (the plug-in carries none)" : " (see --list-presets)") };
    }

    ChosenPreset chosen;
    chosen.data = contentsOf (file);
    if (const auto contents = presets::readPresetFile (chosen.data); contents.error.isNotEmpty())
        chosen.error = contents.error + ": " + file.getFullPathName();
    return chosen;
}

juce::String applyPreset (juce::AudioPluginInstance& plugin, const ChosenPreset& preset)
{
    const juce::String refused = "the plug-in did not take the preset (made for another plug-in, or damaged)";

    if (auto* clap = dynamic_cast<hosting::ClapPluginInstance*> (&plugin))
    {
        if (preset.clap.has_value())
            return clap->loadPreset (*preset.clap);

        // A CLAP plug-in has no VST3 class to check the file's against: the
        // state inside decides, as the plug-in takes it or not.
        const auto contents = presets::readPresetFile (preset.data);
        return clap->loadPluginState (contents.componentState).isEmpty() ? juce::String() : refused;
    }

    if (! presets::loadPresetFile (plugin, preset.data))
        return refused;
    return {};
}
