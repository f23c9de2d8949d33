/*
 * Runs the ostrel-render command-line tool and checks what it leaves behind: its exit code, its
 * text on stdout and stderr, and the audio, state and picture files it writes. Each test works in
 * a temporary folder of its own, creates its inputs there where it needs them, starts the tool
 * through runTool and reads the results back. Sample comparisons use the input as decoded from
 * disk, not the generated signal, so both sides carry the same quantisation. Where a test starts
 * the tool several times, later runs can see files from earlier ones: the saved-state test relies
 * on that, while the format test deletes its files between cases.
 */
#include "RenderToolRuns.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <map>

namespace
{
// A deterministic test signal: two sines and noise, different per channel.
juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // The fixed seed makes the noise the same in each run, and one generator serves the channels
    // in turn, so their noise differs too. The peak cannot exceed 0.4 + 0.2 + 0.05 = 0.65, which
    // leaves integer formats room without clipping.
    juce::Random random (7);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (
                channel, i,
                static_cast<float> (
                    0.4 * std::sin (juce::MathConstants<double>::twoPi * (220.0 + 110.0 * channel) * i / sampleRate) +
                    0.2 * std::sin (juce::MathConstants<double>::twoPi * 3150.0 * i / sampleRate)) +
                    0.1f * (random.nextFloat() - 0.5f));

    return buffer;
}

// Writes the signal in the given format and leaves a finished file on return, because the writer's
// destructor completes the header and closes the stream. The ASSERT macros only leave this helper:
// the calling test carries on after a failure here, with the failure recorded.
void writeAudio (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& signal,
                 double sampleRate, int bits)
{
    // FileOutputStream appends to a file that exists, so an old one has to go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (signal.getNumChannels()), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream once it has been created, so the unique_ptr must let go or the
    // stream would be deleted twice. When creation fails no ownership passes, which is why the
    // release comes after the null check.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples()));
}

// What a WAV header declares about its samples. All zeros means that no fmt chunk was found. The
// tables of expected values fill it by position, so the order of the fields matters.
struct WavFormat
{
    int sampleFormat = 0; // 1 integer PCM, 3 IEEE float
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
};

// Reads the fmt chunk of a WAV file directly, WAVE_FORMAT_EXTENSIBLE included.
WavFormat readWavFormat (const juce::File& file)
{
    // A file that cannot be loaded leaves the block empty; the size check below then returns the
    // zeroed format before a byte is touched.
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    // RIFF numbers are little-endian, so they are put together byte by byte, whatever the
    // machine's own order or alignment.
    auto u16 = [bytes] (size_t at) { return int (bytes[at]) | int (bytes[at + 1]) << 8; };
    auto u32 = [bytes] (size_t at)
    {
        return juce::uint32 (bytes[at]) | juce::uint32 (bytes[at + 1]) << 8 | juce::uint32 (bytes[at + 2]) << 16 |
               juce::uint32 (bytes[at + 3]) << 24;
    };
    WavFormat format;

    if (data.getSize() < 12 || std::memcmp (bytes, "RIFF", 4) != 0 || std::memcmp (bytes + 8, "WAVE", 4) != 0)
        return format;

    // Chunks follow the 12-byte RIFF header, each with a 4-byte name and a 4-byte size. The
    // payload is padded to an even length that the size does not include: a size of 17 gives (17 +
    // 1) & ~1 = 18, so the next chunk starts 26 bytes on, while 16 stays 16 and moves 24.
    for (size_t at = 12; at + 8 <= data.getSize(); at += 8 + ((u32 (at + 4) + 1) & ~1u))
    {
        if (std::memcmp (bytes + at, "fmt ", 4) != 0)
            continue;

        const auto fmt = at + 8;
        // 0xfffe marks the extensible layout, where the real sample format is the first two bytes
        // of the SubFormat GUID, 24 bytes into the chunk. Without this step an extensible file
        // would report 0xfffe instead of 1 or 3.
        format.sampleFormat = u16 (fmt) == 0xfffe ? u16 (fmt + 24) : u16 (fmt);
        format.channels = u16 (fmt + 2);
        format.sampleRate = static_cast<int> (u32 (fmt + 4));
        format.bits = u16 (fmt + 14);
        break;
    }

    return format;
}

// Gives each test an empty folder. createTempFile only picks an unused name, so SetUp has to
// create the folder; if that fails, the test body is skipped. TearDown runs even after a fatal
// assertion in the body, so failed tests clean up as well.
class OstrelRender : public ::testing::Test
{
protected:
    void SetUp () override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown () override { folder.deleteRecursively(); }

    juce::File folder = juce::File::createTempFile ("ostrel-render-test");
};
} // namespace

// Runs one case per input format and checks the header, the length and the samples of the result.
// The output is a WAV at the input's rate and with two channels in each case, so a mono input has
// to come out on both sides.
TEST_F (OstrelRender, rendersWavAiffAndFlacAtTheirRateAndLength)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<juce::AudioFormat> format;
        double sampleRate;
        int channels, bits;
        juce::StringArray extraArguments;
        // What the output's header must say, which does not follow the input's bit depth: the
        // 16-bit FLAC comes out as 24-bit integer, and the 16-bit AIFF as 32-bit float because of
        // --float.
        WavFormat expectedFormat;
    };

    Case cases[] = {
        { "in.wav", std::make_unique<juce::WavAudioFormat>(), 44100.0, 2, 24, {}, { 1, 2, 44100, 24 } },
        { "in.aiff", std::make_unique<juce::AiffAudioFormat>(), 48000.0, 1, 16, { "--float" }, { 3, 2, 48000, 32 } },
        { "in.flac",
          std::make_unique<juce::FlacAudioFormat>(),
          96000.0,
          2,
          16,
          { "--block-size", "100" },
          { 1, 2, 96000, 24 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // At 96000 Hz this is 70080 + 3 = 70083 samples; with blocks of 100 the last block holds
        // only 83, so a tool that dropped or padded it would miss the exact length asserted below.
        const auto numSamples = static_cast<int> (c.sampleRate * 0.73) + 3; // not a multiple of any block size used
        const auto input = folder.getChildFile (c.name);
        writeAudio (*c.format, input, testSignal (c.channels, numSamples, c.sampleRate), c.sampleRate, c.bits);
        const auto stored = readAudio (input); // the input as quantised by its format

        // Host bypass from the start: after the 20 ms crossfade the output is
        // the input exactly, whatever the chorus does.
        juce::StringArray arguments{ c.name, "-o", "out.wav", "--bypass", "0" };
        arguments.addArray (c.extraArguments);
        const auto run = runTool (folder, arguments);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        // A successful render must also be silent on stderr, so a warning fails the case.
        EXPECT_TRUE (run.err.isEmpty()) << run.err;

        const auto output = folder.getChildFile ("out.wav");
        const auto format = readWavFormat (output);
        EXPECT_EQ (format.sampleFormat, c.expectedFormat.sampleFormat);
        EXPECT_EQ (format.channels, c.expectedFormat.channels);
        EXPECT_EQ (format.sampleRate, c.expectedFormat.sampleRate);
        EXPECT_EQ (format.bits, c.expectedFormat.bits);

        const auto rendered = readAudio (output);
        ASSERT_EQ (rendered.samples.getNumSamples(), numSamples);
        ASSERT_EQ (rendered.samples.getNumChannels(), 2);

        // The crossfade in samples: 882 at 44100 Hz, 960 at 48000 Hz and 1920 at 96000 Hz. Before
        // this point only the finite check applies, since the output is still a blend of wet and
        // dry.
        const auto fadeEnd = juce::roundToInt (c.sampleRate * 0.02);
        const auto tolerance = 1.0f / 8388607.0f; // one step of 24 bits

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto source = std::min (channel, c.channels - 1); // mono feeds both sides

            for (int i = 0; i < numSamples; ++i)
            {
                const auto sample = rendered.samples.getSample (channel, i);
                // Checked over the whole length, the fade included, and fatal, so one bad stretch
                // does not flood the log with a failure per sample.
                ASSERT_TRUE (std::isfinite (sample)) << "sample " << i;

                if (i >= fadeEnd)
                {
                    ASSERT_NEAR (sample, stored.samples.getSample (source, i), tolerance)
                        << "channel " << channel << " sample " << i;
                }
            }
        }

        // The cases share the name out.wav; deleting it keeps a later run that writes nothing from
        // passing on this case's file.
        output.deleteFile();
        input.deleteFile();
    }
}

// Checks a bypass span in the middle of a file from both sides: the output equals the input once
// the fade in has ended, and differs clearly before the span and after the fade out.
TEST_F (OstrelRender, bypassSpansSwitchOnTheirSamples)
{
    constexpr double rate = 48000.0;
    // The times given to --bypass turn into samples at 48000 Hz: 0.25 s is 12000 and 0.5 s is
    // 24000. The exact stretch is then samples 12960 to 23999, and the wet ones are 0 to 11999 and
    // 24960 to 35999.
    constexpr int numSamples = 36000, bypassStart = 12000, bypassEnd = 24000,
                  ramp = 960; // 0.25 s to 0.5 s, 20 ms fades
    writeAudio (*std::make_unique<juce::WavAudioFormat>(), folder.getChildFile ("in.wav"),
                testSignal (2, numSamples, rate), rate, 24);
    const auto stored = readAudio (folder.getChildFile ("in.wav"));

    // Full wet at -24 dB: far from the input wherever the plug-in is not bypassed.
    const auto run = runTool (
        folder, { "in.wav", "-o", "out.wav", "--bypass", "0.25:0.5", "--set", "mix=1", "--set", "output=-24" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto rendered = readAudio (folder.getChildFile ("out.wav"));
    ASSERT_EQ (rendered.samples.getNumSamples(), numSamples);

    // Root mean square of output minus input over the samples from `from` up to but not including
    // `to`. The range must not be empty, as its length is the divisor.
    auto differenceRms = [&] (int channel, int from, int to)
    {
        double sum = 0.0;

        for (int i = from; i < to; ++i)
            sum += juce::square (rendered.samples.getSample (channel, i) - stored.samples.getSample (channel, i));

        return std::sqrt (sum / (to - from));
    };

    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel);

        // The fade starts on the first bypassed sample and ends exactly dry.
        for (int i = bypassStart + ramp; i < bypassEnd; ++i)
            ASSERT_NEAR (rendered.samples.getSample (channel, i), stored.samples.getSample (channel, i),
                         1.0f / 8388607.0f)
                << "sample " << i;

        // The test signal has an RMS of about 0.32, and -24 dB scales by about 0.063, so a
        // processed stretch should miss the input by far more than 0.05, while a bypassed one
        // would come out near zero.
        EXPECT_GT (differenceRms (channel, 0, bypassStart), 0.05);
        EXPECT_GT (differenceRms (channel, bypassEnd + ramp, numSamples), 0.05);
        // The last sample before the span must still be wet. The limit of 1.0e-4 is over 800 steps
        // of 24 bits, so a bypass already complete at this point would fail.
        EXPECT_GT (std::abs (rendered.samples.getSample (channel, bypassStart - 1) -
                             stored.samples.getSample (channel, bypassStart - 1)),
                   1.0e-4f);
    }
}

// With no -o the result goes beside the input under the input's name plus "-ostrel". The input is
// compared as raw bytes, which also catches a rewritten header that decoded samples would not
// show.
TEST_F (OstrelRender, writesTheDefaultOutputNextToTheInputWithoutTouchingIt)
{
    const auto input = folder.getChildFile ("take.wav");
    writeAudio (*std::make_unique<juce::WavAudioFormat>(), input, testSignal (2, 30000, 48000.0), 48000.0, 24);
    juce::MemoryBlock before;
    input.loadFileAsData (before);

    const auto run = runTool (folder, { "take.wav", "--set", "mix=1", "--set", "amtlow=1" });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto rendered = readAudio (folder.getChildFile ("take-ostrel.wav"));
    EXPECT_EQ (rendered.sampleRate, 48000.0);
    ASSERT_EQ (rendered.samples.getNumSamples(), 30000);
    // Guards against a file of the right length that holds only silence; the call takes the peak
    // across both channels.
    EXPECT_GT (rendered.samples.getMagnitude (0, 30000), 0.05f);

    juce::MemoryBlock after;
    input.loadFileAsData (after);
    EXPECT_EQ (before, after);
}

// Without arguments the tool must write a demo phrase of its own and name the file on stdout. The
// limits are loose on purpose of content, 3 to 6 seconds and a peak between 0.1 and 1.0, so the
// phrase can change without changing the test.
TEST_F (OstrelRender, rendersTheDemoWhenGivenNoInput)
{
    const auto run = runTool (folder, {});
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("ostrel-demo.wav")) << run.out;

    const auto demo = folder.getChildFile ("ostrel-demo.wav");
    const auto format = readWavFormat (demo);
    EXPECT_EQ (format.sampleFormat, 1);
    EXPECT_EQ (format.bits, 24);

    const auto rendered = readAudio (demo);
    EXPECT_EQ (rendered.sampleRate, 48000.0);
    ASSERT_EQ (rendered.samples.getNumChannels(), 2);

    const auto length = rendered.samples.getNumSamples();
    EXPECT_GE (length, 3 * 48000);
    EXPECT_LE (length, 6 * 48000);

    // A musical phrase: audible on both sides, never clipping, and not the
    // same signal left and right.
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto peak = rendered.samples.getMagnitude (channel, 0, length);
        EXPECT_GT (peak, 0.1f);
        EXPECT_LT (peak, 1.0f);
    }

    // Sums the absolute left-right difference and compares its mean per sample, so the limit does
    // not depend on the demo's length. Two identical channels would give exactly 0.
    double difference = 0.0;

    for (int i = 0; i < length; ++i)
        difference += std::abs (rendered.samples.getSample (0, i) - rendered.samples.getSample (1, i));

    EXPECT_GT (difference / length, 1.0e-3);
}

// Uses three runs: one reads the defaults, one sets values and saves them, and one loads the file.
// The last run has no --set, so changed values in its listing can only come from the saved state.
TEST_F (OstrelRender, savedStateCarriesTheSetValuesIntoTheNextRun)
{
    auto currentTexts = [] (const juce::String& info)
    {
        // Rows are: index, identifier, name (may hold spaces), default, current.
        std::map<juce::String, juce::String> texts;

        for (const auto& line : juce::StringArray::fromLines (info))
        {
            // Columns are padded with runs of spaces, which split into empty tokens; removing them
            // leaves the index at 0 and the identifier at 1. Headings and other lines are skipped
            // by the check that the first token is all digits.
            auto tokens = juce::StringArray::fromTokens (line, " ", "");
            tokens.removeEmptyStrings();

            if (tokens.size() >= 4 && tokens[0].containsOnly ("0123456789"))
                texts[tokens[1]] = line.fromLastOccurrenceOf ("  ", false, false).trim();
        }

        return texts;
    };

    const auto defaults = runTool (folder, { "--info" });
    ASSERT_EQ (defaults.exitCode, 0) << defaults.err;
    EXPECT_TRUE (defaults.out.contains ("Name:     Ostrel Veruri"));
    EXPECT_TRUE (defaults.out.contains ("Vendor:   Tamrow Audio"));
    EXPECT_TRUE (defaults.out.contains ("Version:  0.5.2"));
    EXPECT_TRUE (defaults.out.contains ("Category: Fx|Modulation"));

    auto before = currentTexts (defaults.out);
    // The count must come before the lookups: operator[] on a map inserts a missing key, which
    // would change the size. It is also why these maps are not const.
    EXPECT_EQ (before.size(), 18u); // seventeen parameters and the wrapper's bypass
    EXPECT_EQ (before["rate"], "0.50 Hz");

    // No input is named here, so the tool renders its demo to demo.wav. The values are given in
    // plain units and read back below as display text: 1500 as "1.5 kHz" and 0.25 as "25%".
    const auto save =
        runTool (folder, { "--set", "rate=1.5", "--set", "output=-6", "--set", "bloomon=on", "--set", "split3=1500",
                           "--set", "amtair=0.25", "-o", "demo.wav", "--state-out", "saved.state" });
    ASSERT_EQ (save.exitCode, 0) << save.err;

    const auto load = runTool (folder, { "--info", "--state-in", "saved.state" });
    ASSERT_EQ (load.exitCode, 0) << load.err;
    auto after = currentTexts (load.out);

    EXPECT_EQ (after["rate"], "1.5 Hz");
    EXPECT_EQ (after["output"], "-6.0 dB");
    EXPECT_EQ (after["bloomon"], "On");
    EXPECT_EQ (after["split3"], "1.5 kHz");
    EXPECT_EQ (after["amtair"], "25%");
    // Parameters that were not set must return at their defaults, so the state may not disturb its
    // neighbours.
    EXPECT_EQ (after["mix"], before["mix"]);
    EXPECT_EQ (after["split1"], before["split1"]);
}

// Prepares a folder with one example of each kind of bad file, then runs a table of faulty command
// lines against it. Each must fail with a single line on stderr, print nothing on stdout and leave
// the folder as it was.
TEST_F (OstrelRender, answersEachBadInputWithOneLineAndAFailure)
{
    writeAudio (*std::make_unique<juce::WavAudioFormat>(), folder.getChildFile ("in.wav"),
                testSignal (2, 4800, 48000.0), 48000.0, 24);
    folder.getChildFile ("notes.txt").replaceWithText ("not audio\n");
    folder.getChildFile ("sub").createDirectory();
    // The link points at in.wav, so the overwrite cases below can name one file in two ways.
    // Comparing path text alone would miss them.
    folder.getChildFile ("in.wav").createSymbolicLink (folder.getChildFile ("link.wav"), true);

    // A factory preset cut short, and one filed under another plug-in's class.
    juce::MemoryBlock preset;
    ASSERT_TRUE (factoryPreset ("Slow Swirl").loadFileAsData (preset));
    // Only the first 100 bytes are kept, taken before the class ID is changed, so this file is
    // wrong in its length alone.
    folder.getChildFile ("truncated.vstpreset").replaceWithData (preset.getData(), 100);
    auto* classId = static_cast<char*> (preset.getData()) + 8; // after "VST3" and the version
    // Confirms that the offset really points at the class ID before a byte is changed; otherwise
    // the edit could damage some other field and test the wrong failure.
    ASSERT_EQ (juce::String (classId, 8), "ABCDEF01");
    // B is still a hexadecimal digit, so the preset stays well formed and differs only in the
    // class it names.
    classId[0] = 'B';
    folder.getChildFile ("foreign.vstpreset").replaceWithData (preset.getData(), preset.getSize());

    // Root reads any file with mode 000, so it gets a file the kernel refuses.
    juce::String unreadable = "locked.wav";

    if (::geteuid() == 0)
    {
        unreadable = "/proc/sys/vm/compact_memory";
        // Proves the precondition instead of assuming it: open must refuse the file even to root.
        // A descriptor that did open is closed first, because the assertion below leaves the test
        // at once.
        const auto probe = ::open (unreadable.toRawUTF8(), O_RDONLY);
        if (probe >= 0)
            ::close (probe);
        ASSERT_LT (probe, 0) << "no unreadable file for root on this system";
    }
    else
    {
        folder.getChildFile ("in.wav").copyFileTo (folder.getChildFile (unreadable));
        // Mode 0 blocks reading but not deletion, which depends on the folder's permissions, so
        // TearDown can still remove the file.
        ASSERT_EQ (::chmod (folder.getChildFile (unreadable).getFullPathName().toRawUTF8(), 0), 0);
    }

    struct Case
    {
        juce::StringArray arguments;
        // A fragment the error line must contain, not the whole message, so the wording around it
        // may change.
        const char* expected;
    };

    // Plain numbers out of range are errors here, such as output=13, whereas texts with a unit are
    // brought into range: split2=5k is accepted as 3 kHz in setTakesTheTextsThePluginShows. The
    // foreign preset appears twice because with --state-out it must also leave no state file,
    // which the count of files below shows.
    const Case cases[] = {
        { { "absent.wav" }, "input file not found" },
        { { unreadable }, "cannot read input file" },
        { { "notes.txt" }, "not a WAV, AIFF or FLAC file" },
        { { "sub" }, "input is a folder" },
        { { "in.wav", "--set", "speed=1" }, "unknown parameter 'speed'" },
        { { "in.wav", "--set", "rate=fast" }, "malformed value 'fast' for rate" },
        { { "in.wav", "--set", "rate=Hz1.5" }, "malformed value 'Hz1.5' for rate" },
        { { "in.wav", "--set", "split2=k" }, "malformed value 'k' for split2" },
        { { "in.wav", "--preset" }, "--preset needs a value" },
        { { "in.wav", "--preset", "No Such Sound" }, "no factory preset named 'No Such Sound'" },
        { { "in.wav", "--preset", "absent.vstpreset" }, "preset file not found" },
        { { "in.wav", "--preset", "notes.txt" }, "not a VST3 preset file" },
        { { "in.wav", "--preset", "truncated.vstpreset" }, "not a VST3 preset file" },
        { { "in.wav", "--preset", "foreign.vstpreset" }, "did not take the preset" },
        { { "in.wav", "--preset", "foreign.vstpreset", "--state-out", "after.state" }, "did not take the preset" },
        { { "in.wav", "--set", "bloomon=maybe" }, "malformed value 'maybe' for bloomon" },
        { { "in.wav", "--set", "output=13" }, "value 13 for output is out of range" },
        { { "in.wav", "--set", "rate=0.01" }, "value 0.01 for rate is out of range" },
        { { "in.wav", "--set", "rate" }, "--set wants identifier=value" },
        { { "in.wav", "-o", "missing/out.wav" }, "its folder does not exist" },
        { { "in.wav", "-o", "/proc/ostrel-out.wav" }, "cannot write output" },
        { { "in.wav", "-o", "sub" }, "output is a folder" },
        { { "in.wav", "-o", "in.wav" }, "refusing to overwrite an input file" },
        { { "in.wav", "-o", "sub/../in.wav" }, "refusing to overwrite an input file" },
        { { "in.wav", "-o", "link.wav" }, "refusing to overwrite an input file" },
        { { "link.wav", "-o", "in.wav" }, "refusing to overwrite an input file" },
        { { "in.wav", "-o", "out.wav", "--state-out", "in.wav" }, "refusing to overwrite an input file" },
        { { "in.wav", "--state-out", "missing/saved.state" }, "cannot write state file" },
        { { "in.wav", "--state-in", "absent.state" }, "state file not found" },
        { { "in.wav", "--state-in", "notes.txt" }, "not a state saved by ostrel-render" },
        { { "in.wav", "--plugin", "absent.vst3" }, "plug-in not found" },
        { { "in.wav", "--plugin", "sub" }, "not a VST3 effect bundle" },
        { { "in.wav", "--speed" }, "unknown option '--speed'" },
        { { "in.wav", "--block-size" }, "--block-size needs a value" },
        { { "in.wav", "--block-size", "0" }, "--block-size wants a whole number" },
        { { "in.wav", "--block-size", "12.5" }, "--block-size wants a whole number" },
        { { "in.wav", "--bypass", "2:1" }, "--bypass wants FROM or FROM:TO" },
        { { "in.wav", "--bypass", "-1" }, "--bypass wants FROM or FROM:TO" },
        { { "in.wav", "notes.txt" }, "one input file at most" },
        { { "in.wav", "--right-click", "10,10" }, "--right-click and --keys work the editor for --screenshot" },
        { { "--screenshot", "shot.png", "--right-click", "10" }, "--right-click wants X,Y in the editor's pixels" },
        { { "--screenshot", "shot.png", "--right-click", "-5,3" }, "--right-click wants X,Y in the editor's pixels" },
        { { "--screenshot", "shot.png", "--right-click", "1.5,3" }, "--right-click wants X,Y in the editor's pixels" },
        { { "--screenshot", "shot.png", "--keys", "down,jump" }, "--keys takes down, up, left, right" },
    };

    juce::MemoryBlock original;
    folder.getChildFile ("in.wav").loadFileAsData (original);
    // Counted once the input files are in place. A file added to the folder after this line would
    // fail every case, as each one compares against this number.
    const auto filesBefore = folder.findChildFiles (juce::File::findFilesAndDirectories, true).size();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" ").toStdString());
        const auto run = runTool (folder, c.arguments);

        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.out.isEmpty()) << run.out;
        EXPECT_TRUE (run.err.startsWith ("ostrel-render: ")) << run.err;
        EXPECT_TRUE (run.err.contains (c.expected)) << run.err;
        // The first newline must also be the last character. For "a\nb\n" the first is at index 1
        // and the last at 3, so two lines fail.
        EXPECT_TRUE (run.err.endsWith ("\n") && run.err.indexOfChar ('\n') == run.err.length() - 1)
            << "not one line: " << run.err;

        // Nothing written, nothing overwritten, no partial file left behind.
        juce::MemoryBlock now;
        folder.getChildFile ("in.wav").loadFileAsData (now);
        EXPECT_EQ (now, original);
        // The count catches a new or missing file, and the byte comparison above catches an in.wav
        // that was overwritten in place, which the count cannot see.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), filesBefore);
    }
}

namespace
{
// The editor's background: a vertical gradient from 0xff222834 at the top to
// 0xff151922 darkened by 0.4 (0xff0f1118) at the bottom of its 570 rows.
juce::Colour backgroundAt (int y)
{
    // Samples the gradient at the centre of the row. Row 84 gives t = 84.5 / 570, about 0.148, so
    // red is 34 - 19 * 0.148, about 31.2, and rounds to 31.
    const auto t = (y + 0.5f) / 570.0f;
    auto channel = [t] (int top, int bottom) { return (juce::uint8) juce::roundToInt (top + (bottom - top) * t); };
    return juce::Colour (channel (0x22, 0x0f), channel (0x28, 0x11), channel (0x34, 0x18));
}

juce::Colour over (juce::Colour under, juce::uint32 rgb, float alpha)
{
    // The rgb values carry no alpha byte, so the colour starts out transparent and withAlpha
    // supplies its opacity. For the header rule, red 183 at 0x59 / 255 over a background of 31
    // gives about 84.
    return under.overlaidWith (juce::Colour (rgb).withAlpha (alpha));
}

// Compares red, green and blue, each within 3 of 255, and leaves alpha out. A mismatch does not
// stop the test, so one run reports each wrong pixel along with its place and both colours.
void expectPixel (const juce::Image& image, int x, int y, juce::Colour expected, const char* what)
{
    const auto seen = image.getPixelAt (x, y);
    const auto close = [] (int a, int b) { return std::abs (a - b) <= 3; }; // antialiasing and rounding

    EXPECT_TRUE (close (seen.getRed(), expected.getRed()) && close (seen.getGreen(), expected.getGreen()) &&
                 close (seen.getBlue(), expected.getBlue()))
        << what << " at (" << x << ", " << y << "): saw " << seen.toDisplayString (false) << ", expected "
        << expected.toDisplayString (false);
}
} // namespace

// The editor shown in a real window on a virtual display, as a host shows it:
// the picture must hold what only the editor paints, in its exact colours.
TEST_F (OstrelRender, screenshotShowsWhatTheEditorPaints)
{
    // xvfb-run -a picks a free display number, so runs side by side do not collide. The screen is
    // larger than the editor and has 24 bits of colour, which the exact comparisons need. Setting
    // amtlow to 0 flattens the LOW wave, so its rows can be worked out by hand.
    const auto run = runTool (folder, { "--screenshot", "shot.png", "--set", "amtlow=0" },
                              { "xvfb-run", "-a", "-s", "-screen 0 1280x800x24" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("shot.png")) << run.out;

    const auto image = juce::ImageFileFormat::loadFrom (folder.getChildFile ("shot.png"));
    ASSERT_TRUE (image.isValid());
    // Fatal, because the coordinates below are absolute and hold only for 996 by 570. The footer
    // rule, for example, ends before x = 996 - 36 = 960 and lies in row 570 - 34 = 536.
    ASSERT_EQ (image.getWidth(), 996);
    ASSERT_EQ (image.getHeight(), 570);

    constexpr juce::uint32 bloom = 0xb7d5ea, low = 0xa49bd6;

    // The header rule: one row at y 84 in the bloom colour at alpha 0x59,
    // plain background above and below.
    for (int x : { 10, 500, 985 })
    {
        expectPixel (image, x, 83, backgroundAt (83), "above the header rule");
        expectPixel (image, x, 84, over (backgroundAt (84), bloom, 0x59 / 255.0f), "header rule");
        expectPixel (image, x, 85, backgroundAt (85), "below the header rule");
    }

    // The footer rule: 30 + 4 rows above the bottom, from x 36 to 36 from the
    // right edge, in the bloom colour at alpha 0x35.
    for (int x : { 36, 500, 959 })
        expectPixel (image, x, 536, over (backgroundAt (536), bloom, 0x35 / 255.0f), "footer rule");
    expectPixel (image, 35, 536, backgroundAt (536), "left of the footer rule");
    expectPixel (image, 960, 536, backgroundAt (536), "right of the footer rule");

    // The LOW band at amount 0 in the band display (at 44, 108; plot bottom
    // 142 below its top): a flat wave 4 pixels above the plot bottom, so the
    // 1.6-thick main line at alpha 0.45 covers 0.8 of rows 137 and 138, the
    // 1-thick voice line at alpha 0.12 half of each, and the band's area at
    // alpha 0.03 fills from row 138 down. All over the display's panel, black
    // at alpha 0.36.
    auto panelAt = [] (int y) { return backgroundAt (y).overlaidWith (juce::Colours::black.withAlpha (0.36f)); };
    // The wave's centre is at 108 + 142 - 4 = 246, the edge between rows 245 and 246. The main
    // line therefore runs from 245.2 to 246.8 and the voice line from 245.5 to 246.5, which gives
    // the coverages used below.
    const int line = 108 + 137;

    for (int x : { 60, 104, 200 }) // between the scale's grid lines, left of the first divider
    {
        expectPixel (image, x, line - 1, panelAt (line - 1), "above the LOW wave");
        // Partial coverage counts as a lower alpha: 0.12 * 0.5 = 0.06 for the voice line and 0.45
        // * 0.8 = 0.36 for the main line. The nesting follows the painting order, innermost first,
        // and blending in another order would give other colours. The band's area is absent here
        // because its fill starts one row lower.
        expectPixel (image, x, line, over (over (panelAt (line), low, 0.12f * 0.5f), low, 0.45f * 0.8f),
                     "upper row of the LOW wave");
        expectPixel (image, x, line + 1,
                     over (over (over (panelAt (line + 1), low, 0.03f), low, 0.12f * 0.5f), low, 0.45f * 0.8f),
                     "lower row of the LOW wave");
        expectPixel (image, x, line + 2, over (panelAt (line + 2), low, 0.03f), "LOW band area");
    }
}

TEST_F (OstrelRender, screenshotWithoutADisplayIsRefusedWithOneLine)
{
    // Two ways to have no display: the variable is not set at all, or it names a server that is
    // not expected to be running. Both must end in the same kind of error line and leave no
    // picture.
    const juce::StringArray wrappers[] = { { "env", "-u", "DISPLAY" }, { "env", "DISPLAY=:4242" } };

    for (const auto& wrapper : wrappers)
    {
        SCOPED_TRACE (wrapper.joinIntoString (" ").toStdString());
        const auto run = runTool (folder, { "--screenshot", "shot.png" }, wrapper);

        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.out.isEmpty()) << run.out;
        EXPECT_TRUE (run.err.startsWith ("ostrel-render: cannot open the editor:")) << run.err;
        EXPECT_TRUE (run.err.endsWith ("\n") && run.err.indexOfChar ('\n') == run.err.length() - 1)
            << "not one line: " << run.err;
        EXPECT_FALSE (folder.getChildFile ("shot.png").exists());
    }
}

// Sets one parameter per run and reads it back with --info in that same run, so the value passes
// through the tool's parsing and the plug-in's own display text.
TEST_F (OstrelRender, setTakesTheTextsThePluginShows)
{
    struct Case
    {
        const char* setting;
        const char* identifier;
        const char* shown;
    };
    // The k suffix works in either case, with or without Hz, and signs and spaces before a unit
    // are accepted. The last row asks for 5 kHz and gets 3 kHz without an error.
    const Case cases[] = {
        { "split2=1.5k", "split2", "1.5 kHz" },   { "split2=1.5 kHz", "split2", "1.5 kHz" },
        { "split3=2.25K", "split3", "2.25 kHz" }, { "depth=75%", "depth", "75%" },
        { "output=-6 dB", "output", "-6.0 dB" },  { "output=+3dB", "output", "+3.0 dB" },
        { "rate=1.5 Hz", "rate", "1.5 Hz" },      { "bloomon=on", "bloomon", "On" },
        // Plain numbers keep their plain units: 0.75 of Depth is 75%.
        { "depth=0.75", "depth", "75%" },         { "split1=250", "split1", "250 Hz" },
        // Texts out of range are brought into range, as the plug-in does for a host.
        { "split2=5k", "split2", "3 kHz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        const auto run = runTool (folder, { "--set", c.setting, "--info" });
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_EQ (currentValues (run.out)[c.identifier], juce::String (c.shown));
    }
}

// Checks the list against the preset files on disk, then loads one preset by name and by path and
// confirms that --set wins over it.
TEST_F (OstrelRender, listsTheFactoryPresetsAndLoadsOneBeforeTheSettings)
{
    const auto list = runTool (folder, { "--list-presets" });
    ASSERT_EQ (list.exitCode, 0) << list.err;
    // The trailing newline is trimmed because fromLines would turn it into an empty last line, and
    // the count below would be one too high.
    const auto lines = juce::StringArray::fromLines (list.out.trimEnd());
    EXPECT_EQ (lines[0], "Category  Name");
    EXPECT_TRUE (lines.contains ("Movement  Slow Swirl")) << list.out;
    EXPECT_TRUE (lines.contains ("Movement  Vibrato (fully wet)")) << list.out;
    // One line per preset file plus the heading, so adding a preset needs no change here as long
    // as the tool lists it.
    EXPECT_EQ (lines.size() - 1, juce::File (OSTREL_FACTORY_PRESET_FOLDER)
                                     .getNumberOfChildFiles (juce::File::findFiles, "*.vstpreset"));

    // By name in any letter case, or by file; --set applies on top.
    for (const auto& preset : { juce::String ("slow SWIRL"), factoryPreset ("Slow Swirl").getFullPathName() })
    {
        SCOPED_TRACE (preset);
        const auto run = runTool (folder, { "--preset", preset, "--set", "depth=20%", "--info" });
        ASSERT_EQ (run.exitCode, 0) << run.err;
        auto values = currentValues (run.out);
        // Rate and swirl show that the preset was loaded, and depth that the setting replaced the
        // preset's value. The first two must follow if Slow Swirl itself is edited.
        EXPECT_EQ (values["rate"], "0.08 Hz");
        EXPECT_EQ (values["swirl"], "100%");
        EXPECT_EQ (values["depth"], "20%");
    }
}
