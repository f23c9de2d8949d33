#pragma once

#include <juce_core/juce_core.h>

// VST3 preset files (.vstpreset) as hosts' preset browsers read and write
// them: a header naming the processor class, the chunks, and a list of them.
// Written byte for byte as the VST3 SDK writes them, so a preset saved in the
// editor is one hosts, the factory files and ostrel-render read alike.
namespace presets
{
// What a preset file carries.
struct PresetFileContents
{
    juce::String classId;              // the processor class, as the file writes it: 32 hex digits
    juce::MemoryBlock componentState;  // what IComponent::getState gave
    juce::MemoryBlock controllerState; // empty when the file has no controller chunk
    juce::String metaInfo;             // the "Info" chunk's XML, empty when there is none
    juce::String error;                // one line, empty when the file was read
};

PresetFileContents readPresetFile (const juce::MemoryBlock& bytes);

// The preset file of a component state (and a controller state, when not
// empty) for the processor class given as a file writes it (32 hex digits),
// with the metaInfo XML as its Info chunk. Empty when the class is no class.
juce::MemoryBlock writePresetFile (const juce::String& classId, const juce::MemoryBlock& componentState,
                                   const juce::MemoryBlock& controllerState, const juce::String& metaInfo);

// The framework's VST3 processor class of a plug-in with these four-letter
// codes, as a preset file writes it.
juce::String processorClassId (juce::uint32 manufacturerCode, juce::uint32 pluginCode);

// The component state the framework's VST3 wrapper saves around a plug-in's
// state block: the block, then the wrapper's own data with Bypass off.
juce::MemoryBlock componentStateOf (const juce::MemoryBlock& stateBlock);

// The plug-in's state block at the front of a component state (magic, length,
// the XML and a zero byte); empty when it is not there whole.
juce::MemoryBlock stateBlockIn (const juce::MemoryBlock& componentState);

// The Info chunk hosts list a preset by: its name and category, the
// plug-in's name, vendor and category.
juce::String presetMetaInfo (const juce::String& presetName, const juce::String& presetCategory,
                             const juce::String& pluginName, const juce::String& vendor,
                             const juce::String& pluginCategory);

// An attribute of an Info chunk ("Name", "MusicalCategory", "PlugInName", ...), or empty.
juce::String metaInfoAttribute (const juce::String& metaInfo, const juce::String& id);
} // namespace presets
