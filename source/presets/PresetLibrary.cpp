/*
 * Builds the preset list, loads its entries into the parameter state and writes the user's files.
 * refresh() fills the list from the built-in bank and the user folder, and an index or reference
 * into it holds only until the next refresh. The last loaded preset is therefore remembered by
 * name and origin, since save() and setUserFolder() both rebuild the list. Saving checks the name,
 * prepares the folder, packs the processor's state and moves the finished file into place before
 * refreshing.
 */
#include "presets/PresetLibrary.h"

#include "presets/FactoryBank.h"
#include "presets/PresetFile.h"

namespace
{
constexpr auto fileExtension = ".vstpreset";
constexpr int longestName = 100;
// Counted in UTF-8 bytes: seventy three-byte characters pass the limit of 100 characters but make
// 210 bytes and are refused. The temporary file adds twelve bytes to the name, so 212 at most
// before any number that makes it unique.
constexpr size_t longestNameBytes = 200;
// Larger files are no preset of this plug-in; a factory file is under 2 kB.
constexpr juce::int64 largestFile = 1 << 20;

juce::String classIdOfThisPlugin ()
{
    return presets::processorClassId (JucePlugin_ManufacturerCode, JucePlugin_PluginCode);
}

bool isReservedOnWindows (const juce::String& name)
{
    // Windows reserves these names whatever the case or extension, so only the part before the
    // first dot counts: "con.old" gives CON and is refused, while "COM10" has five characters and
    // passes.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    return (stem.startsWith ("COM") || stem.startsWith ("LPT")) && stem.length() == 4 &&
           stem.getLastCharacter() >= '1' && stem.getLastCharacter() <= '9';
}
} // namespace

// Keeps references to the processor and the state, so both must outlive the library. No file is
// read here; the first refresh() does that.
PresetLibrary::PresetLibrary (juce::AudioProcessor& processorToServe,
                              juce::AudioProcessorValueTreeState& stateToServe) :
    processor (processorToServe),
    state (stateToServe), userFolder (defaultUserFolder())
{
}

juce::File PresetLibrary::defaultUserFolder()
{
#if JUCE_WINDOWS
    const auto base = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("VST3 Presets");
#else
    const auto base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/presets");
#endif
    return base.getChildFile (JucePlugin_Manufacturer).getChildFile (JucePlugin_Name);
}

void PresetLibrary::setUserFolder (const juce::File& folder)
{
    userFolder = folder;
    refresh();
}

const std::vector<PresetLibrary::Preset>& PresetLibrary::refresh()
{
    presets.clear();
    juce::StringArray factoryFileNames;
    for (const auto& preset : builtInFactoryBank().presets)
    {
        presets.push_back ({ preset.name, preset.category, true, {}, preset.values });
        factoryFileNames.add (juce::String (presetFileName (preset.name)));
    }

    std::vector<Preset> user;
    if (userFolder.isDirectory())
        for (const auto& file :
             userFolder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension))
        {
            // The size is checked before loading, so an oversized file is never read into memory.
            // Names are compared without case, since some file systems treat such names as one.
            if (factoryFileNames.contains (file.getFileName(), true) || file.getSize() > largestFile)
                continue;
            juce::MemoryBlock bytes;
            if (! file.loadFileAsData (bytes))
                continue;
            const auto contents = presets::readPresetFile (bytes);
            if (contents.error.isNotEmpty() || ! contents.classId.equalsIgnoreCase (classIdOfThisPlugin()))
                continue;
            if (const auto values =
                    ParameterSnapshot::valuesInStateBlock (presets::stateBlockIn (contents.componentState)))
                user.push_back ({ file.getFileNameWithoutExtension(), {}, false, file, *values });
        }

    std::sort (user.begin(), user.end(),
               [] (const Preset& a, const Preset& b) { return a.name.compareIgnoreCase (b.name) < 0; });
    // Only the user's part is sorted; the factory presets stay in front in the bank's order, so
    // their indices equal their places in the bank.
    presets.insert (presets.end(), user.begin(), user.end());
    return presets;
}

int PresetLibrary::matchingPreset() const
{
    // The one last loaded first, so a user's copy of a factory sound ticks
    // the one the user chose.
    if (const auto last = indexOfLastLoaded();
        last >= 0 && ParameterSnapshot::showsSame (state, presets[(size_t) last].values))
        return last;
    for (size_t i = 0; i < presets.size(); ++i)
        if (ParameterSnapshot::showsSame (state, presets[i].values))
            return (int) i;
    return -1;
}

void PresetLibrary::load (int index)
{
    if (index < 0 || index >= (int) presets.size())
        return;
    const auto& preset = presets[(size_t) index];
    ParameterSnapshot::apply (state, preset.values);
    lastLoaded = preset.name;
    lastLoadedIsFactory = preset.isFactory;
}

// Searches by name and origin, since a refresh can shift the indices. Gives -1 when the preset is
// no longer listed, and step() then starts from an end of the list.
int PresetLibrary::indexOfLastLoaded() const
{
    if (lastLoaded.isEmpty())
        return -1;
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].isFactory == lastLoadedIsFactory && presets[i].name == lastLoaded)
            return (int) i;
    return -1;
}

void PresetLibrary::step (int direction)
{
    if (presets.empty())
        return;
    // Adding count before the remainder keeps it from going negative: with 5 presets, back from 0
    // gives (0 - 1 + 5) % 5 = 4, and on from 4 gives 10 % 5 = 0.
    const auto count = (int) presets.size();
    const auto from = indexOfLastLoaded();
    if (from < 0)
        load (direction > 0 ? 0 : count - 1);
    else
        load ((from + direction + count) % count);
}

void PresetLibrary::loadNext()
{
    step (1);
}

void PresetLibrary::loadPrevious()
{
    step (-1);
}

bool PresetLibrary::isUserPresetName (const juce::String& name) const
{
    // Asks the disk and not the list, so it also finds a file that refresh() left out, which
    // save() would replace just the same.
    return userFolder.getChildFile (name + fileExtension).existsAsFile();
}

juce::String PresetLibrary::nameProblem (const juce::String& name) const
{
    if (name.isEmpty())
        return "Type a name for the preset.";
    if (name.length() > longestName)
        return "A name can have at most " + juce::String (longestName) + " characters.";
    // File systems count bytes: 255 at most, with room for the temporary file's name.
    if (name.getNumBytesAsUTF8() > longestNameBytes)
        return "The name is too long for a file name.";
    if (name.containsAnyOf ("/\\"))
        return "A name cannot hold / or \\.";
    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return "A name cannot hold control characters.";
    if (name.containsAnyOf ("<>:\"|?*"))
        return "A name cannot hold any of < > : \" | ? *.";
    if (name.startsWithChar (' ') || name.endsWithChar (' ') || name.startsWithChar ('.') || name.endsWithChar ('.'))
        return "A name cannot begin or end with a space or a dot.";
    if (isReservedOnWindows (name))
        return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + name +
               juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d is a name Windows keeps for itself."));
    // refresh() leaves out files named as a factory preset, so a preset saved under such a name
    // would not appear in the list.
    for (const auto& preset : builtInFactoryBank().presets)
        if (name.equalsIgnoreCase (juce::String (preset.name)))
            return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + juce::String (preset.name) +
                   juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d is a factory preset."));
    return {};
}

juce::String PresetLibrary::save (const juce::String& name)
{
    if (const auto problem = nameProblem (name); problem.isNotEmpty())
        return problem;

    if (userFolder.existsAsFile() || ! userFolder.createDirectory())
    {
        // Which part of the path stands in the way, so the user can move it.
        auto blocker = userFolder;
        while (blocker.getParentDirectory() != blocker && ! blocker.existsAsFile())
            blocker = blocker.getParentDirectory();
        if (blocker.existsAsFile())
            return "The presets folder cannot be made: " + blocker.getFullPathName() + " is a file.";
        return "The presets folder " + userFolder.getFullPathName() + " cannot be made.";
    }

    juce::MemoryBlock stateBlock;
    processor.getStateInformation (stateBlock);
    const auto meta =
        presets::presetMetaInfo (name, {}, JucePlugin_Name, JucePlugin_Manufacturer, JucePlugin_Vst3Category);
    const auto bytes =
        presets::writePresetFile (classIdOfThisPlugin(), presets::componentStateOf (stateBlock), {}, meta);

    const auto target = userFolder.getChildFile (name + fileExtension);
    // It lies in the target's own folder, so the move needs no copy between disks, and its .tmp
    // ending keeps a leftover out of refresh()'s search.
    const auto temporary = userFolder.getNonexistentChildFile ("." + name + ".saving", ".tmp", false);
    // Comparing the size catches a short write before the earlier preset is replaced.
    const auto written = temporary.replaceWithData (bytes.getData(), bytes.getSize()) &&
                         temporary.getSize() == (juce::int64) bytes.getSize();
    if (! written || ! temporary.replaceFileIn (target))
    {
        temporary.deleteFile();
        return "The preset could not be written to " + target.getFullPathName() +
               " (is the disk full, or the folder read-only?).";
    }

    refresh();
    // The saved preset counts as the last loaded, so stepping goes on from it and matchingPreset()
    // tries it first.
    lastLoaded = name;
    lastLoadedIsFactory = false;
    return {};
}
