// ostrel-render with --plugin naming the built CLAP module, against the same
// runs through the built VST3 bundle: the two modules are one plug-in, so
// renders, state files, parameter rows and preset lists must agree.
#include "../common/VirtualDisplay.h"
#include "RenderToolRuns.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
juce::StringArray throughClap (juce::StringArray arguments)
{
    arguments.insert (0, "--plugin");
    arguments.insert (1, OSTREL_CLAP_MODULE);
    return arguments;
}

// What a run of the tool is started through to open its windows on `display`.
juce::StringArray onDisplay (const VirtualDisplay& display)
{
    return { "env", "DISPLAY=" + juce::String (display.name) };
}

juce::StringArray with (juce::StringArray arguments, const juce::StringArray& more)
{
    arguments.addArray (more);
    return arguments;
}

// The largest difference of two renders' samples; infinite when their
// shapes differ.
float largestDifference (const juce::File& a, const juce::File& b)
{
    const auto first = readAudio (a), second = readAudio (b);
    if (first.samples.getNumChannels() != second.samples.getNumChannels() ||
        first.samples.getNumSamples() != second.samples.getNumSamples())
        return INFINITY;
    float largest = 0.0f;
    for (int c = 0; c < first.samples.getNumChannels(); ++c)
        for (int i = 0; i < first.samples.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (first.samples.getSample (c, i) - second.samples.getSample (c, i)));
    return largest;
}

// How two pictures of one size differ: in how many pixels, and by how much
// at most in a channel.
struct PixelDifference
{
    int pixels = 0, largest = 0;
};

PixelDifference differenceOf (const juce::Image& a, const juce::Image& b)
{
    PixelDifference difference;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const auto largest = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                             std::abs (p.getBlue() - q.getBlue()) });
            difference.pixels += largest > 0 ? 1 : 0;
            difference.largest = std::max (difference.largest, largest);
        }
    return difference;
}

// The parameter rows of --info: those that start with an index.
juce::StringArray parameterRows (const juce::String& info)
{
    juce::StringArray rows;
    for (const auto& line : juce::StringArray::fromLines (info))
        if (juce::CharacterFunctions::isDigit (line.trimStart()[0]))
            rows.add (line);
    return rows;
}

class OstrelRenderClap : public ::testing::Test
{
protected:
    void SetUp () override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown () override { folder.deleteRecursively(); }

    // Runs the tool, which must succeed without a word on standard error.
    ToolRun runQuietly (const juce::StringArray& arguments)
    {
        auto run = runTool (folder, arguments);
        EXPECT_EQ (run.exitCode, 0) << arguments.joinIntoString (" ") << ": " << run.err;
        EXPECT_TRUE (run.err.isEmpty()) << run.err;
        return run;
    }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder = juce::File::createTempFile ("ostrel-render-clap-test");
};
} // namespace

TEST_F (OstrelRenderClap, rendersTheDemoBitForBitAsTheVst3Module)
{
    struct Case
    {
        const char* name;
        juce::StringArray arguments;
    };

    const Case cases[] = {
        { "defaults", {} },
        { "values",
          { "--set", "rate=1.5", "--set", "output=-6", "--set", "bloomon=on", "--set", "split3=1500", "--set",
            "amtair=0.25" } },
        { "value texts", { "--set", "split2=1.5k", "--set", "depth=75%", "--set", "output=-6 dB" } },
        // The VST3 path loads the bundle's preset file (a state), the CLAP
        // path asks preset-load for the preset by name. This preset's values
        // come through the plug-in's state restore unchanged; see
        // factoryPresetsByNameSoundAlmostAsTheVst3Files for the others.
        { "factory preset by name", { "--preset", "Subtle Doubler" } },
        { "preset file", { "--preset", factoryPreset ("Slow Swirl").getFullPathName(), "--set", "depth=20%" } },
        { "bypass spans", { "--bypass", "1:2", "--bypass", "3.5" } },
        { "odd block size", { "--block-size", "317", "--set", "mix=1" } },
        { "float samples", { "--float", "--set", "lush=0.9" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto vst3 = file (juce::String (c.name) + "-vst3.wav"), clap = file (juce::String (c.name) + "-clap.wav");
        runQuietly (with (c.arguments, { "-o", vst3.getFullPathName() }));
        runQuietly (throughClap (with (c.arguments, { "-o", clap.getFullPathName() })));

        const auto rendered = readAudio (clap).samples;
        ASSERT_EQ (rendered.getNumChannels(), 2);
        EXPECT_GT (rendered.getMagnitude (0, rendered.getNumSamples()), 0.1f);
        EXPECT_TRUE (clap.hasIdenticalContentTo (vst3)) << "largest difference " << largestDifference (vst3, clap);
    }

    // The comparison sees what the arguments change.
    EXPECT_FALSE (file ("values-clap.wav").hasIdenticalContentTo (file ("defaults-clap.wav")));
    EXPECT_FALSE (file ("bypass spans-clap.wav").hasIdenticalContentTo (file ("defaults-clap.wav")));
}

// The plug-in's preset-load sets a preset's values from the factory bank;
// the VST3 bundle's files hold them as the VST3 module saved them, and its
// state restore rounds some once more (Slow Swirl's 4 kHz split lands one
// float step lower), so these renders differ by a 24-bit step or two.
TEST_F (OstrelRenderClap, factoryPresetsByNameSoundAlmostAsTheVst3Files)
{
    const auto vst3 = file ("vst3.wav"), clap = file ("clap.wav"), other = file ("other.wav");
    runQuietly ({ "--preset", "Slow Swirl", "-o", vst3.getFullPathName() });
    runQuietly (throughClap ({ "--preset", "slow swirl", "-o", clap.getFullPathName() }));
    runQuietly (throughClap ({ "--preset", "Tape Drift", "-o", other.getFullPathName() }));

    EXPECT_LE (largestDifference (vst3, clap), 3.0f / 8388607.0f);
    EXPECT_GT (largestDifference (vst3, other), 0.01f);
}

TEST_F (OstrelRenderClap, savesTheVst3ModulesStateFileAndRendersEitherModulesAlike)
{
    const juce::StringArray values{
        "--set", "rate=1.5", "--set", "split2=1500", "--set", "bloomon=on", "--bypass", "4"
    };
    runQuietly (with (values, { "-o", "vst3.wav", "--state-out", "vst3.state" }));
    runQuietly (throughClap (with (values, { "-o", "clap.wav", "--state-out", "clap.state" })));
    ASSERT_GT (file ("vst3.state").getSize(), 0);
    EXPECT_TRUE (file ("clap.state").hasIdenticalContentTo (file ("vst3.state")));

    // Each module renders the other's state as the VST3 module renders its own.
    runQuietly ({ "-o", "vst3-own.wav", "--state-in", "vst3.state" });
    runQuietly ({ "-o", "vst3-from-clap.wav", "--state-in", "clap.state" });
    runQuietly (throughClap ({ "-o", "clap-from-vst3.wav", "--state-in", "vst3.state" }));
    runQuietly ({ "-o", "defaults.wav" });

    EXPECT_TRUE (file ("vst3-from-clap.wav").hasIdenticalContentTo (file ("vst3-own.wav")));
    EXPECT_TRUE (file ("clap-from-vst3.wav").hasIdenticalContentTo (file ("vst3-own.wav")))
        << "largest difference " << largestDifference (file ("vst3-own.wav"), file ("clap-from-vst3.wav"));
    EXPECT_FALSE (file ("vst3-own.wav").hasIdenticalContentTo (file ("defaults.wav")));

    const auto info = runQuietly (throughClap ({ "--info", "--state-in", "vst3.state" }));
    auto shown = currentValues (info.out);
    EXPECT_EQ (shown["rate"], "1.5 Hz");
    EXPECT_EQ (shown["split2"], "1.5 kHz");
    EXPECT_EQ (shown["bloomon"], "On");
}

TEST_F (OstrelRenderClap, showsTheSeventeenParametersAndTheBypassAsTheVst3ModuleDoes)
{
    const auto clap = runQuietly (throughClap ({ "--info", "--set", "rate=1.5", "--set", "split3=2.25k" }));
    const auto vst3 = runQuietly ({ "--info", "--set", "rate=1.5", "--set", "split3=2.25k" });

    EXPECT_TRUE (clap.out.contains ("Plug-in:  " + juce::String (OSTREL_CLAP_MODULE))) << clap.out;
    EXPECT_TRUE (clap.out.contains ("Name:     Ostrel Veruri"));
    EXPECT_TRUE (clap.out.contains ("Vendor:   Tamrow Audio"));
    EXPECT_TRUE (clap.out.contains ("Version:  0.5.2"));
    EXPECT_TRUE (clap.out.contains ("Category: audio-effect|chorus|stereo|mono")) << clap.out;

    // Index, identifier, name, range, default and current value, row for row.
    const auto rows = parameterRows (clap.out);
    ASSERT_EQ (rows.size(), 18) << clap.out;
    EXPECT_EQ (rows, parameterRows (vst3.out));
    EXPECT_TRUE (rows[17].contains ("Bypass")) << rows[17];

    auto shown = currentValues (clap.out);
    EXPECT_EQ (shown["rate"], "1.5 Hz");
    EXPECT_EQ (shown["split3"], "2.25 kHz");
}

// The editor through either module in a real window, its pixels read from
// the X server: the CLAP editor is embedded in a window of the tool's as the
// VST3 one is, so the pictures agree, and the gestures reach it alike.
TEST_F (OstrelRenderClap, showsTheEditorAsTheVst3ModuleShowsIt)
{
    struct Case
    {
        const char* name;
        juce::StringArray gestures;
    };
    // A right click on the Mix knob opens its menu below the pointer; a key
    // then moves the menu's highlight.
    const Case cases[] = {
        { "defaults", {} },
        { "knob menu", { "--right-click", "674,451" } },
        { "knob menu and a key", { "--right-click", "674,451", "--keys", "down" } },
    };

    const VirtualDisplay display;
    ASSERT_FALSE (display.name.empty()) << "Xvfb did not start";
    std::map<juce::String, juce::Image> vst3Shots, clapShots;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto vst3 = file (juce::String (c.name) + "-vst3.png"), clap = file (juce::String (c.name) + "-clap.png");
        const auto vst3Run =
            runTool (folder, with ({ "--screenshot", vst3.getFullPathName() }, c.gestures), onDisplay (display));
        const auto clapRun = runTool (
            folder, throughClap (with ({ "--screenshot", clap.getFullPathName() }, c.gestures)), onDisplay (display));
        ASSERT_EQ (vst3Run.exitCode, 0) << vst3Run.err;
        ASSERT_EQ (clapRun.exitCode, 0) << clapRun.err;
        EXPECT_TRUE (clapRun.err.isEmpty()) << clapRun.err;
        EXPECT_TRUE (clapRun.out.contains (clap.getFullPathName())) << clapRun.out;

        const auto fromVst3 = juce::ImageFileFormat::loadFrom (vst3), fromClap = juce::ImageFileFormat::loadFrom (clap);
        ASSERT_TRUE (fromVst3.isValid() && fromClap.isValid());
        EXPECT_EQ (fromVst3.getBounds(), juce::Rectangle<int> (996, 570));
        ASSERT_EQ (fromClap.getBounds(), fromVst3.getBounds());

        // Nearly always equal to the bit. Where a repaint's area cuts through
        // an antialiased shape, the framework's renderer starts that shape's
        // scanlines at the area's edge, and its edge pixels come out a level
        // lighter or darker; which areas are repainted depends on when the
        // pointer, the menu and the editor's timer repaint, in either format.
        const auto difference = differenceOf (fromClap, fromVst3);
        EXPECT_LE (difference.largest, 1) << difference.pixels << " pixels differ";
        EXPECT_LE (difference.pixels, 996 * 570 / 200) << "more than a few edges";

        vst3Shots[c.name] = fromVst3;
        clapShots[c.name] = fromClap;
    }

    // The menu opened, and the key moved its highlight, in both.
    for (auto* shots : { &vst3Shots, &clapShots })
    {
        const auto menu = differenceOf ((*shots)["knob menu"], (*shots)["defaults"]);
        EXPECT_GT (menu.pixels, 2000);
        EXPECT_GT (menu.largest, 100);
        const auto key = differenceOf ((*shots)["knob menu and a key"], (*shots)["knob menu"]);
        EXPECT_GT (key.pixels, 200);
    }
}

// An editor that cannot be shown: one line, a failure, no picture.
TEST_F (OstrelRenderClap, answersAnEditorThatCannotBeShownWithOneLine)
{
    const VirtualDisplay display;
    ASSERT_FALSE (display.name.empty()) << "Xvfb did not start";
    struct Case
    {
        const char* name;
        juce::StringArray arguments, wrapper;
        const char* expected;
    };
    const Case cases[] = {
        { "no display",
          throughClap ({ "--screenshot", "shot.png" }),
          { "env", "-u", "DISPLAY" },
          "cannot open the editor: no X display" },
        { "no clap.gui",
          { "--plugin", OSTREL_REFUSING_CLAP, "--screenshot", "shot.png" },
          onDisplay (display),
          "the CLAP plug-in Refusing has no editor this host can embed" },
        { "create refused",
          { "--plugin", OSTREL_REFUSING_CLAP, "--screenshot", "shot.png" },
          with (onDisplay (display), { "OSTREL_CLAP_REFUSES=editor" }),
          "the CLAP plug-in Refusing did not create its editor" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runTool (folder, c.arguments, c.wrapper);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.out.isEmpty()) << run.out;
        EXPECT_TRUE (run.err.startsWith ("ostrel-render: " + juce::String (c.expected))) << run.err;
        EXPECT_TRUE (run.err.endsWith ("\n") && run.err.indexOfChar ('\n') == run.err.length() - 1)
            << "not one line: " << run.err;
        EXPECT_FALSE (file ("shot.png").exists());
    }
}

TEST_F (OstrelRenderClap, listsTheFactoryPresetsOfTheVst3Bundle)
{
    const auto clap = runQuietly (throughClap ({ "--list-presets" }));
    const auto vst3 = runQuietly ({ "--list-presets" });
    EXPECT_EQ (juce::StringArray::fromLines (clap.out.trimEnd()).size(), 17) << clap.out;
    EXPECT_EQ (clap.out, vst3.out);
}

TEST_F (OstrelRenderClap, answersEachBadInputWithOneLineAndAFailure)
{
    file ("notes.clap").replaceWithText ("not a module\n");
    ASSERT_TRUE (juce::File (OSTREL_VST3_MODULE).copyFileTo (file ("vst3-module.clap")));
    const auto* refusing = OSTREL_REFUSING_CLAP;

    // A state file of the plug-in whose state has lost its first byte's worth.
    runQuietly ({ "--info", "--state-out", "good.state" });
    juce::MemoryBlock saved;
    ASSERT_TRUE (file ("good.state").loadFileAsData (saved));
    auto element = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (element, nullptr);
    auto* component = element->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (component->getAllSubText()));
    state.removeSection (0, 1);
    component->deleteAllTextElements();
    component->addTextElement (state.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (*element, saved);
    file ("damaged.state").replaceWithData (saved.getData(), saved.getSize());

    struct Case
    {
        juce::StringArray arguments;
        const char* refused; // the step the refusing module refuses, if it is the one loaded
        int exitCode;
        const char* expected;
    };

    const Case cases[] = {
        { { "--plugin", "notes.clap" }, nullptr, 1, "not a CLAP module: " },
        { { "--plugin", "absent.clap" }, nullptr, 1, "plug-in not found: " },
        { { "--plugin", "vst3-module.clap" }, nullptr, 1, "has no clap_entry" },
        { { "--plugin", "notes.clap", "--list-presets" }, nullptr, 1, "not a CLAP module: " },
        { throughClap ({ "--preset", "No Such Sound" }), nullptr, 1, "no factory preset named 'No Such Sound'" },
        { throughClap ({ "--state-in", "damaged.state" }), nullptr, 1, "refused the state in " },
        { { "--plugin", refusing }, "entry", 1, "refused to initialise" },
        { { "--plugin", refusing }, "factory", 1, "no plug-in in the CLAP module" },
        { { "--plugin", refusing }, "create", 1, "did not create its plug-in com.tamrow-audio.refusing" },
        { { "--plugin", refusing }, "init", 1, "the CLAP plug-in Refusing refused to initialise" },
        { { "--plugin", refusing }, "activate", 1, "refused to activate at 48000 Hz with blocks of up to 512 samples" },
        { { "--plugin", refusing }, "process", 1, "failed to process a block" },
    };

    const auto filesBefore = folder.findChildFiles (juce::File::findFilesAndDirectories, true).size();

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.arguments.joinIntoString (" ") + " " + (c.refused != nullptr ? c.refused : "")).toStdString());
        juce::StringArray environment;
        if (c.refused != nullptr)
            environment = { "env", "OSTREL_CLAP_REFUSES=" + juce::String (c.refused) };
        const auto run = runTool (folder, c.arguments, environment);

        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_TRUE (run.out.isEmpty()) << run.out;
        EXPECT_TRUE (run.err.startsWith ("ostrel-render: ")) << run.err;
        EXPECT_TRUE (run.err.contains (c.expected)) << run.err;
        EXPECT_TRUE (run.err.endsWith ("\n") && run.err.indexOfChar ('\n') == run.err.length() - 1)
            << "not one line: " << run.err;

        // No output written, none left half-written.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), filesBefore);
    }

    // Without a refusal the same module renders.
    runQuietly ({ "--plugin", refusing, "-o", "passed.wav" });
    EXPECT_TRUE (file ("passed.wav").existsAsFile());
}
