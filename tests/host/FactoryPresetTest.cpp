// The factory bank: its table read as the build reads it, the preset files
// the build wrote from it (with the plug-in's own preset-file code, checked
// against the VST3 SDK's reader and writer), each file
// loaded into the real module through the framework's hosting and through
// the raw component interface, and the presets heard apart.
#include "FactoryBank.h"
#include "HostedPlugin.h"
#include "PresetFiles.h"

// The raw host and the SDK headers it includes are not written for the
// framework's warning flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "BufferStream.h"
#include "ModuleHost.h"
#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/vstpresetfile.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <set>

namespace
{
const juce::File presetFolder (OSTREL_VST3_BUNDLE "/Contents/Resources/Presets");

const FactoryBank& bank ()
{
    static const auto read = readFactoryBank (OSTREL_FACTORY_BANK);
    return read;
}

juce::MemoryBlock shippedFileOf (const FactoryPreset& preset)
{
    juce::MemoryBlock data;
    presetFolder.getChildFile (presetFileName (preset.name)).loadFileAsData (data);
    return data;
}

// The processor class, "Tssl" and "Ostl" after the framework's kind bytes, in
// the text form preset files carry.
constexpr const char* processorClassId = "ABCDEF019182FAEB5473736C4F73746C";

//==============================================================================
TEST (FactoryBankTable, holdsABankOfTwelveToTwentyInAFewCategories)
{
    ASSERT_EQ (bank().error, "");
    EXPECT_GE (bank().presets.size(), 12u);
    EXPECT_LE (bank().presets.size(), 20u);

    std::set<std::string> categories;
    for (const auto& preset : bank().presets)
        categories.insert (preset.category);
    EXPECT_GE (categories.size(), 4u);
    EXPECT_LE (categories.size(), 6u);
}

TEST (FactoryBankTable, refusesAFaultyTableNamingTheLine)
{
    std::string header = "name | category";
    std::string defaults = "A | Doubling";
    for (const auto& info : parameterTable)
    {
        header += std::string (" | ") + info.id;
        defaults += " | " + std::to_string (info.defaultValue);
    }
    auto withCell = [&] (size_t column, const std::string& text)
    {
        auto cells = juce::StringArray::fromTokens (defaults, "|", "");
        cells.set (static_cast<int> (column), " " + text + " ");
        return cells.joinIntoString ("|").toStdString();
    };

    struct Case
    {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        { "", "line 0: the table holds no preset" },
        { "# only a comment\n" + header + "\n", "line 2: the table holds no preset" },
        { "name | category | rate\n" + defaults, "line 1: the header must name" },
        { juce::String (header).replace ("| amtair", "| speed").toStdString() + "\n" + defaults,
          "line 1: unknown parameter 'speed'" },
        { juce::String (header).replace ("| amtair", "| rate").toStdString() + "\n" + defaults,
          "line 1: parameter 'rate' named twice" },
        { header + "\n" + defaults + " | 1", "line 2: expected 19 cells, found 20" },
        { header + "\n" + withCell (2, "fast"), "line 2: rate of 'A' is not a number: 'fast'" },
        { header + "\n" + withCell (2, "5"), "line 2: rate of 'A' is out of its range: 5" },
        { header + "\n" + withCell (11, "0.5"), "line 2: bloomon of 'A' is out of its range: 0.5" },
        { header + "\n" + withCell (0, ""), "line 2: a preset needs a name and a category" },
        { header + "\n" + defaults + "\n\n" + defaults, "line 4: a second preset named 'A'" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto parsed = parseFactoryBank (c.text);
        EXPECT_EQ (parsed.error.substr (0, c.error.size()), c.error);
        EXPECT_TRUE (parsed.presets.empty());
    }

    // The same table without the faults reads.
    EXPECT_EQ (parseFactoryBank (header + "\n" + defaults).presets.size(), 1u);
}

TEST (FactoryBankTable, isWhatThePresetPageDescribes)
{
    // "- **Slow Swirl** (Movement): a deep, very slow sweep, ..." under "## Factory presets"
    // in docs/parameters-and-presets.md.
    const auto page = juce::File (OSTREL_PRESET_DESCRIPTIONS).loadFileAsString();
    const auto section = page.fromFirstOccurrenceOf ("## Factory presets\n", false, false)
                             .upToFirstOccurrenceOf ("\n## ", false, false);
    std::set<std::pair<juce::String, juce::String>> described, table;
    for (const auto& line : juce::StringArray::fromLines (section))
        if (line.startsWith ("- **"))
            described.insert (
                { line.fromFirstOccurrenceOf ("- **", false, false).upToFirstOccurrenceOf ("**", false, false),
                  line.fromFirstOccurrenceOf ("** (", false, false).upToFirstOccurrenceOf (")", false, false) });
    for (const auto& preset : bank().presets)
        table.insert ({ preset.name, preset.category });
    EXPECT_EQ (described, table);
}

//==============================================================================
TEST (FactoryPresetFiles, areExactlyTheTablesPresets)
{
    std::set<juce::String> expected, found;
    for (const auto& preset : bank().presets)
        expected.insert (presetFileName (preset.name));
    for (const auto& file : presetFolder.findChildFiles (juce::File::findFilesAndDirectories, false))
        found.insert (file.getFileName());
    EXPECT_EQ (found, expected);
}

// The SDK's own preset-file code over a stream of the bytes given.
struct SdkStream
{
    explicit SdkStream (const juce::MemoryBlock& bytes = {}) : stream (new Steinberg::MemoryStream())
    {
        Steinberg::int32 written = 0;
        stream->write (const_cast<void*> (bytes.getData()), static_cast<Steinberg::int32> (bytes.getSize()), &written);
        stream->seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
    }
    ~SdkStream() { stream->release(); }
    SdkStream (const SdkStream&) = delete;
    SdkStream& operator= (const SdkStream&) = delete;

    juce::MemoryBlock bytes() const
    {
        Steinberg::int64 end = 0;
        stream->tell (&end);
        return { stream->getData(), static_cast<size_t> (end) };
    }

    Steinberg::MemoryStream* stream;
};

TEST (FactoryPresetFiles, areWhatTheSdkReadsAndByteForByteWhatItWrites)
{
    for (const auto& preset : bank().presets)
    {
        SCOPED_TRACE (preset.name);
        const auto file = shippedFileOf (preset);
        const auto contents = presets::readPresetFile (file);
        ASSERT_EQ (contents.error, "");

        SdkStream source (file);
        Steinberg::Vst::PresetFile sdkFile (source.stream);
        ASSERT_TRUE (sdkFile.readChunkList());
        char classId[33] = {};
        sdkFile.getClassID().toString (classId);
        EXPECT_STREQ (classId, processorClassId);
        EXPECT_TRUE (sdkFile.contains (Steinberg::Vst::kComponentState));
        EXPECT_TRUE (sdkFile.contains (Steinberg::Vst::kMetaInfo));

        Steinberg::FUID processorClass;
        ASSERT_TRUE (processorClass.fromString (processorClassId));
        SdkStream written, component (contents.componentState);
        const auto xml = contents.metaInfo.toStdString();
        ASSERT_TRUE (Steinberg::Vst::PresetFile::savePreset (written.stream, processorClass, component.stream, nullptr,
                                                             xml.c_str(), static_cast<Steinberg::int32> (xml.size())));
        EXPECT_EQ (written.bytes(), file);
        EXPECT_EQ (presets::writePresetFile (processorClassId, contents.componentState, {}, contents.metaInfo), file);
    }
}

TEST (FactoryPresetFiles, holdTheStateBlockInTheWrappersStateAsThePluginWritesIt)
{
    // The module's own component state, taken by the host, is the block
    // followed by the wrapper's data with Bypass off: what a preset saved
    // in the editor writes around the same block.
    EXPECT_EQ (presets::processorClassId ('Tssl', 'Ostl'), processorClassId);
    for (const auto& preset : bank().presets)
    {
        SCOPED_TRACE (preset.name);
        const auto contents = presets::readPresetFile (shippedFileOf (preset));
        const auto block = presets::stateBlockIn (contents.componentState);
        ASSERT_FALSE (block.isEmpty());
        EXPECT_EQ (presets::componentStateOf (block), contents.componentState);
    }
}

TEST (PresetFileReader, refusesDamagedFilesWithAReason)
{
    const auto good = shippedFileOf (bank().presets.front());
    auto withByte = [&good] (size_t at, juce::uint8 value)
    {
        auto bytes = good;
        static_cast<juce::uint8*> (bytes.getData())[at] = value;
        return bytes;
    };
    const auto listAt = static_cast<size_t> (juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (good.getData()) + 40));

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* error;
    };
    const Case cases[] = {
        { "empty", {}, "not a VST3 preset file" },
        { "cut inside the header", juce::MemoryBlock (good.getData(), 20), "not a VST3 preset file" },
        { "another magic", withByte (0, 'X'), "not a VST3 preset file" },
        { "the list past the end", withByte (47, 0x40), "not a VST3 preset file" },
        { "no list where it says", withByte (listAt, 'X'), "not a VST3 preset file" },
        { "a negative count", withByte (listAt + 7, 0x80), "the preset file's list of chunks is damaged" },
        { "a chunk past the end", withByte (listAt + 8 + 4 + 7, 0x7f), "the preset file's plug-in state lies outside the file" },
        { "no component chunk", withByte (listAt + 8, 'X'), "the preset file holds no plug-in state" },
        { "more chunks than a reader takes", withByte (listAt + 5, 0x01), "the preset file's list of chunks is damaged" },
        { "a class that is no class", withByte (20, 0xe9), "the preset file names no plug-in class" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto contents = presets::readPresetFile (c.bytes);
        EXPECT_EQ (contents.error, c.error);
        EXPECT_TRUE (contents.componentState.isEmpty());
    }
}

TEST (FactoryPresetFiles, parseWithTheirOwnReaderAndCarryTheirInfo)
{
    for (const auto& preset : bank().presets)
    {
        SCOPED_TRACE (preset.name);
        const auto contents = presets::readPresetFile (shippedFileOf (preset));
        ASSERT_EQ (contents.error, "");
        EXPECT_EQ (contents.classId, processorClassId);
        EXPECT_FALSE (contents.componentState.isEmpty());

        const std::pair<const char*, juce::String> info[] = {
            { "MediaType", "VstPreset" },           { "Name", preset.name },
            { "MusicalCategory", preset.category }, { "PlugInName", "Ostrel Veruri" },
            { "PlugInVendor", "Tamrow Audio" },     { "PlugInCategory", "Fx|Modulation" },
        };
        for (const auto& [id, value] : info)
            EXPECT_EQ (presets::metaInfoAttribute (contents.metaInfo, id), value) << id;
    }
}

//==============================================================================
// A value the plug-in holds is its float after the framework's normalised
// round trip, which can move it by a unit in the last place (4000 Hz comes
// back as 3999.9998): "exactly" is to that precision, and to the text the
// plug-in shows, which must be the table value's own.
void expectHoldsTheTablesValues (juce::AudioPluginInstance& plugin, const FactoryPreset& preset)
{
    for (size_t index = 0; index < parameterTable.size(); ++index)
    {
        const auto& info = parameterTable[index];
        auto* parameter = hosting::findParameter (plugin, info.id);
        ASSERT_NE (parameter, nullptr) << info.id;
        const auto wanted = preset.values[index];
        const auto normalised = makeParameterRange (info).convertTo0to1 (wanted);
        const auto held = makeParameterRange (info).convertFrom0to1 (parameter->getValue());
        EXPECT_NEAR (held, wanted, 1.0e-6 * (info.maximum - info.minimum)) << info.id;
        EXPECT_EQ (parameter->getCurrentValueAsText(), parameter->getText (normalised, 1024)) << info.id;
    }
}

TEST (FactoryPresetFiles, loadThroughTheHostingPathWithTheirTablesValues)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto loaded = hosting::loadVst3 (juce::File (OSTREL_VST3_BUNDLE), 48000.0, 512);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;

    // Each preset is loaded over the previous one, as a user steps through a browser.
    for (const auto& preset : bank().presets)
    {
        SCOPED_TRACE (preset.name);
        ASSERT_TRUE (presets::loadPresetFile (*loaded.instance, shippedFileOf (preset)));
        expectHoldsTheTablesValues (*loaded.instance, preset);
    }
}

TEST (FactoryPresetFiles, loadThroughTheRawComponentInterfaceWithTheirTablesValues)
{
    using namespace module_host;
    HostedModule module;
    ASSERT_EQ (module.load (OSTREL_VST3_MODULE), "");

    for (const auto& preset : bank().presets)
    {
        SCOPED_TRACE (preset.name);
        const auto contents = presets::readPresetFile (shippedFileOf (preset));
        ASSERT_EQ (contents.error, "");
        const auto* bytes = static_cast<const char*> (contents.componentState.getData());
        const std::vector<char> state (bytes, bytes + contents.componentState.getSize());

        // As a host loads a preset file: the component, then the controller from the same state.
        BufferStream forComponent (state), forController (state);
        ASSERT_EQ (module.component->setState (&forComponent), kResultOk);
        // The framework's controller takes the values and then answers that it keeps no state of its own.
        const auto controllerAnswer = module.controller->setComponentState (&forController);
        ASSERT_TRUE (controllerAnswer == kResultOk || controllerAnswer == kNotImplemented) << controllerAnswer;

        for (size_t index = 0; index < parameterTable.size(); ++index)
        {
            const auto& info = parameterTable[index];
            const auto wanted = preset.values[index];
            const auto normalised = makeParameterRange (info).convertTo0to1 (wanted);
            EXPECT_NEAR (module.controller->getParamNormalized (hosting::vst3ParameterId (info.id)), normalised, 1.0e-6)
                << info.id;
        }
    }
}

//==============================================================================
struct Render
{
    juce::AudioBuffer<float> audio;
    juce::String error;
};

// The built-in demo phrase through the plug-in with a preset and settings,
// by ostrel-render as a user runs it.
Render renderDemo (const juce::File& folder, const juce::String& preset, const juce::StringArray& settings = {})
{
    const auto output = folder.getChildFile ("render.wav");
    juce::StringArray command{ OSTREL_RENDER, "--preset", preset, "--float", "-o", output.getFullPathName() };
    for (const auto& setting : settings)
        command.addArray ({ "--set", setting });

    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdErr) || ! process.waitForProcessToFinish (120000) ||
        process.getExitCode() != 0)
        return { {}, "ostrel-render failed: " + process.readAllProcessOutput() };

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (output.createInputStream().release(), true));
    if (reader == nullptr)
        return { {}, "no render" };
    Render render;
    render.audio.setSize (2, static_cast<int> (reader->lengthInSamples));
    reader->read (&render.audio, 0, render.audio.getNumSamples(), 0, true, true);
    return render;
}

double rms (const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            sum += double (audio.getSample (channel, i)) * audio.getSample (channel, i);
    return std::sqrt (sum / (audio.getNumChannels() * audio.getNumSamples()));
}

// The measure: the RMS of the sample-by-sample difference of two renders of
// the same phrase, relative to the louder render's RMS. The dry signal, which
// every preset keeps in part, cancels in the difference; what is left is how
// differently the presets move, thicken, widen and breathe.
double relativeDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    juce::AudioBuffer<float> difference (a);
    for (int channel = 0; channel < 2; ++channel)
        difference.addFrom (channel, 0, b, channel, 0, b.getNumSamples(), -1.0f);
    return rms (difference) / std::max (rms (a), rms (b));
}

TEST (FactoryPresets, noTwoSoundAlike)
{
    // The margin: every pair at least 0.2 apart (the difference within 14 dB
    // of the music), where one preset against itself with Mix moved by two
    // points, a change no one hears, measures below a tenth of that.
    constexpr double margin = 0.2;
    const auto folder = juce::File::createTempFile ("presets");
    ASSERT_TRUE (folder.createDirectory());

    std::vector<juce::AudioBuffer<float>> renders;
    for (const auto& preset : bank().presets)
    {
        auto render = renderDemo (folder, preset.name);
        ASSERT_EQ (render.error, "") << preset.name;
        ASSERT_GT (rms (render.audio), 0.01) << preset.name;
        renders.push_back (render.audio);
    }

    const auto& control = bank().presets.front();
    const auto mixIndex = 6u;
    ASSERT_STREQ (parameterTable[mixIndex].id, "mix");
    const auto nudged = renderDemo (folder, control.name, { "mix=" + juce::String (control.values[mixIndex] + 0.02f) });
    ASSERT_EQ (nudged.error, "");
    const auto controlDifference = relativeDifference (renders.front(), nudged.audio);
    EXPECT_LT (controlDifference, margin / 10) << "the measure cannot tell a change no one hears";

    double closest = 1.0e9;
    for (size_t i = 0; i < renders.size(); ++i)
        for (size_t j = i + 1; j < renders.size(); ++j)
        {
            const auto difference = relativeDifference (renders[i], renders[j]);
            closest = std::min (closest, difference);
            EXPECT_GE (difference, margin) << bank().presets[i].name << " and " << bank().presets[j].name;
        }
    std::cout << "closest pair: " << closest << ", one preset with Mix nudged: " << controlDifference << "\n";
    folder.deleteRecursively();
}
} // namespace
