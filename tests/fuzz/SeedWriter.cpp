// Writes the harnesses' seed corpus from what the product itself writes and
// reads: state blocks and component states saved by the processor and the
// VST3 module, feed documents, typed parameter texts, and the inputs that
// once crashed the host, kept as regression seeds. Run by scripts/fuzz
// --write-seeds; its output is committed under tests/fuzz/corpus.
#include "FuzzSupport.h"

#include "BufferStream.h"
#include "DamagedStates.h"
#include "ModuleHost.h"

#include "presets/PresetFile.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
juce::File corpus;

void write (const juce::String& harness, const juce::String& name, const void* data, size_t size)
{
    const auto folder = corpus.getChildFile (harness);
    FUZZ_CHECK (folder.createDirectory(), "the corpus folder " + folder.getFullPathName().toStdString());
    FUZZ_CHECK (folder.getChildFile (name).replaceWithData (data, size), name.toStdString());
}

void write (const juce::String& harness, const juce::String& name, const std::string& text)
{
    write (harness, name, text.data(), text.size());
}

std::string repeated (const std::string& part, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += part;
    return text;
}

// A state block around the given XML text, framed as the framework frames it.
void writeBlock (const juce::String& name, const juce::String& xmlText)
{
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) xmlText.getNumBytesAsUTF8());
        out << xmlText;
        out.writeByte (0);
    }
    write ("state-block", name, block.getData(), block.getSize());
}

// The saved block of a processor whose parameters sit at `fraction` of their
// normalised travel (or at their defaults when negative).
juce::MemoryBlock processorBlock (float fraction)
{
    OstrelVeruriProcessor processor;
    if (fraction >= 0.0f)
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (fraction);

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::MemoryBlock withValueText (const juce::MemoryBlock& block, const char* id, const char* valueText)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    FUZZ_CHECK (xml != nullptr, "a saved block decodes");
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == id)
            child->setAttribute ("value", valueText);
    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary (*xml, changed);
    return changed;
}

void writeStateBlocks ()
{
    write ("state-block", "defaults", processorBlock (-1.0f).getData(), processorBlock (-1.0f).getSize());
    for (const auto fraction : { 0.0f, 0.37f, 1.0f })
    {
        const auto block = processorBlock (fraction);
        write ("state-block", "values-" + juce::String (fraction), block.getData(), block.getSize());
    }

    // Regression seeds: what the framework writes for NaN, and damage.
    const auto nanBlock = withValueText (processorBlock (0.37f), "split1", "nan");
    write ("state-block", "regression-nan-split1", nanBlock.getData(), nanBlock.getSize());
    // Nesting that ran the host's thread off its stack in the XML parser
    // (written as text: the framework's XML writer recurses as well).
    const auto defaults = processorBlock (-1.0f);
    const auto defaultText = juce::String::fromUTF8 (static_cast<const char*> (defaults.getData()) + 8);
    writeBlock (
        "regression-nested-elements",
        defaultText.replace ("</OstrelVeruri>",
                             juce::String (repeated ("<a>", 100000) + repeated ("</a>", 100000)) + "</OstrelVeruri>"));

    // A processing instruction inside the tree: the XML parser never returned.
    writeBlock ("regression-processing-instruction", defaultText.replace ("</OstrelVeruri>", "<?a?>x</OstrelVeruri>"));

    // A repeated attribute: once used the first copy and saved the last.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (processorBlock (0.37f).getData()) + 8);
    const auto repeatedText = text.replace ("<PARAM id=\"amtlow\" value=", "<PARAM id=\"amtlow\" value=\"\" value=");
    writeBlock ("regression-repeated-attribute", repeatedText);

    const auto fractionBlock = withValueText (processorBlock (0.37f), "bloomon", "0.337");
    write ("state-block", "switch-fraction", fractionBlock.getData(), fractionBlock.getSize());
}

void writeComponentStates (const char* modulePath)
{
    module_host::HostedModule module;
    const auto error = module.load (modulePath);
    FUZZ_CHECK (error.empty(), error);

    const auto save = [&] (const juce::String& name)
    {
        module_host::BufferStream stream;
        FUZZ_CHECK (module.component->getState (&stream) == Steinberg::kResultOk, "the module saves");
        write ("component-state", name, stream.data().data(), stream.data().size());
        return stream.data();
    };

    save ("defaults");
    const auto ids = module.parameterIds();
    for (const auto id : ids.automatable)
        module.controller->setParamNormalized (id, 0.37);
    module_host::BufferStream forComponent;
    module.controller->getState (&forComponent);
    auto state = save ("values-037");

    // Trailers that crashed the host in the framework's wrapper as shipped:
    // a size that sends it outside the block, private data nested deeply,
    // and private data whose counts it trusted to allocate.
    const auto trailerSize = module_host::withDamagedTrailerSize (state);
    write ("component-state", "regression-trailer-size", trailerSize.data(), trailerSize.size());
    const char* const privateNames[] { "regression-private-children", "regression-private-properties",
                                       "regression-private-nested" };
    for (size_t i = 0; i < std::size (privateNames); ++i)
    {
        const auto damaged = module_host::withPrivateData (state, module_host::damagedPrivateData[i]);
        write ("component-state", privateNames[i], damaged.data(), damaged.size());
    }
}

void writeFeedDocuments ()
{
    const std::string download = "https://tamrow-audio.example/downloads";
    write ("feed-document", "newer", R"({"Ostrel Veruri": "0.6.1", "download": ")" + download + "\"}");
    write ("feed-document", "same", R"({"Ostrel Veruri": "0.5.2", "download": ")" + download + "\"}");
    write ("feed-document", "several-products",
           R"({"Another Plugin": "3.0", "Ostrel Veruri": "0.5.10", "download": ")" + download +
               R"(", "notes": ["a", {"b": [1, 2.5e3, true, null]}]})");
    write ("feed-document", "hostile-download",
           R"x({"Ostrel Veruri": "0.6.0", "download": "https://x.example/$(id)"})x");
    write ("feed-document", "escapes",
           R"x({"Ostrel Veruri": "0.\u0036.0", 'download': 'https://tamrow-audio.example/\'q\'', "s": "[\"{\\"})x");
    write ("feed-document", "not-an-object", R"(["Ostrel Veruri", "0.6.0"])");
    // Regression seeds: nesting that ran the update thread off its stack.
    write ("feed-document", "regression-nested-arrays", repeated ("[", 400000) + repeated ("]", 400000));
    write ("feed-document", "regression-nested-objects", repeated (R"({"a":)", 100000) + "1" + repeated ("}", 100000));
}

void writeParameterTexts ()
{
    // The first byte picks the parameter by its index in the table.
    const std::pair<int, const char*> texts[] = {
        { 0, "0.5 Hz" }, { 1, "75%" },     { 1, "75" },    { 7, "-6 dB" },    { 7, "+12.0 dB" }, { 9, "On" },
        { 9, "off" },    { 10, "200 Hz" }, { 11, "1.5k" }, { 11, "1.5 kHz" }, { 12, "12 kHz" },  { 12, "2K" },
        { 13, "0.75" },  { 0, "1e39" },    { 2, "nan" },   { 3, "-inf" },     { 8, "   40 %" },  { 10, "" },
    };

    int index = 0;
    for (const auto& [parameter, text] : texts)
    {
        std::string input (1, char (parameter));
        for (const auto* c = text; *c != 0; ++c)
            input += std::string { *c, '\0' }; // UTF-16, little-endian
        write ("parameter-text", "text-" + juce::String (index++), input);
    }
}
} // namespace

// Preset files as the editor saves them, and one with a controller chunk
// and no info, as other hosts write them.
void writePresetFiles ()
{
    const auto classId = presets::processorClassId (JucePlugin_ManufacturerCode, JucePlugin_PluginCode);
    const auto meta = presets::presetMetaInfo ("Seed", "Seeds", JucePlugin_Name, JucePlugin_Manufacturer, "Fx");
    for (const auto fraction : { -1.0f, 0.37f })
    {
        const auto file = presets::writePresetFile (classId, presets::componentStateOf (processorBlock (fraction)), {},
                                                    meta);
        write ("preset-file", fraction < 0.0f ? "defaults" : "values-0.37", file.getData(), file.getSize());
    }
    const auto withController = presets::writePresetFile (classId, presets::componentStateOf (processorBlock (1.0f)),
                                                          juce::MemoryBlock ("controller", 10), {});
    write ("preset-file", "with-controller-no-info", withController.getData(), withController.getSize());
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }

    isolateHome();
    corpus = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    {
        juce::ScopedJuceInitialiser_GUI juce;
        writeStateBlocks();
        writeFeedDocuments();
        writeParameterTexts();
        writePresetFiles();
    }
    writeComponentStates (OSTREL_VST3_MODULE);
    return 0;
}
