// The Windows modules as a Windows host sees them: each PE file's exports,
// imports and version resource, and, under Wine, the VST3's class factory, its
// audio compared with the Linux module's, a state saved on Linux, and its
// editor in a Wine window on a virtual display.
#include "Processes.h"
#include "TestMaterial.h"
#include "VersionResource.h"
#include "WavFiles.h"
#include "WineTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
const std::string modulePath = OSTREL_WINDOWS_MODULE;
const std::string clapModulePath = OSTREL_WINDOWS_CLAP_MODULE;

const auto* const wine = ::testing::AddGlobalTestEnvironment (new WineTestEnvironment);

// "key=value" lines.
std::map<std::string, std::string> keyValues (const std::string& text)
{
    std::map<std::string, std::string> values;
    std::istringstream lines (text);

    for (std::string line; std::getline (lines, line);)
    {
        if (! line.empty() && line.back() == '\r')
            line.pop_back();
        if (auto at = line.find ('='); at != std::string::npos)
            values[line.substr (0, at)] = line.substr (at + 1);
    }

    return values;
}

std::string lower (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return text;
}

//==============================================================================
// The PE file, read as Windows' loader reads it.
struct PeTables
{
    std::vector<std::string> exports;
    std::vector<std::string> importedDlls;
    std::string fileFormat;
};

PeTables readPeTables (const std::string& path)
{
    const auto dump = runProcess ({ OSTREL_OBJDUMP, "-p", path });
    PeTables tables;
    std::istringstream lines (dump.output);
    bool inNameTable = false;

    for (std::string line; std::getline (lines, line);)
    {
        if (auto at = line.find ("file format "); at != std::string::npos)
            tables.fileFormat = line.substr (at + 12);

        if (auto at = line.find ("DLL Name: "); at != std::string::npos)
            tables.importedDlls.push_back (line.substr (at + 10));

        if (line.find ("[Ordinal/Name Pointer] Table") != std::string::npos)
        {
            inNameTable = true;
            continue;
        }

        if (inNameTable)
        {
            // "\t[   0] ExitDll"
            if (auto close = line.find ("] "); line.find ('[') != std::string::npos && close != std::string::npos)
                tables.exports.push_back (line.substr (close + 2));
            else
                inNameTable = false;
        }
    }

    return tables;
}

// Each module the build ships, with the names its format's hosts look up.
struct ShippedModule
{
    std::string format;
    std::string path;
    std::vector<std::string> exports; // sorted

    friend void PrintTo (const ShippedModule& module, std::ostream* out) { *out << module.path; }
};

const ShippedModule shippedModules[] = {
    { "Vst3", modulePath, { "ExitDll", "GetPluginFactory", "InitDll" } },
    { "Clap", clapModulePath, { "clap_entry" } },
};

class WindowsModuleFile : public ::testing::TestWithParam<ShippedModule>
{
};

INSTANTIATE_TEST_SUITE_P (EachFormat, WindowsModuleFile, ::testing::ValuesIn (shippedModules),
                          [] (const auto& info) { return info.param.format; });

TEST_P (WindowsModuleFile, isA64BitDllExportingExactlyItsFormatsEntryPoints)
{
    const auto& module = GetParam();
    ASSERT_TRUE (fs::is_regular_file (module.path)) << module.path;
    const auto tables = readPeTables (module.path);

    EXPECT_EQ (tables.fileFormat, "pei-x86-64");
    auto exports = tables.exports;
    std::sort (exports.begin(), exports.end());
    EXPECT_EQ (exports, module.exports);
}

TEST_P (WindowsModuleFile, importsOnlyDllsThatShipWithWindows)
{
    // No MinGW runtime (libstdc++-6, libgcc_s_seh-1, libwinpthread-1), no
    // image or compression library: everything else is linked in.
    const std::set<std::string> system{ "advapi32.dll", "comdlg32.dll", "dxgi.dll",    "gdi32.dll",    "imm32.dll",
                                        "kernel32.dll", "msvcrt.dll",   "ole32.dll",   "oleaut32.dll", "opengl32.dll",
                                        "rpcrt4.dll",   "shell32.dll",  "shlwapi.dll", "user32.dll",   "version.dll",
                                        "wininet.dll",  "winmm.dll",    "ws2_32.dll",  "wsock32.dll" };
    const auto tables = readPeTables (GetParam().path);

    ASSERT_FALSE (tables.importedDlls.empty());
    for (const auto& dll : tables.importedDlls)
        EXPECT_TRUE (system.count (lower (dll)) == 1) << dll << " is not a Windows system DLL";
}

TEST_P (WindowsModuleFile, versionResourceCarriesTheProductIdentity)
{
    const auto& path = GetParam().path;
    // The listing names type 16 (RT_VERSION) in US English.
    const auto listing = runProcess ({ OSTREL_WRESTOOL, "-l", path });
    EXPECT_NE (listing.output.find ("--type=16 --name=1 --language=1033"), std::string::npos) << listing.output;

    const auto raw = runProcess ({ OSTREL_WRESTOOL, "-x", "--raw", "--type=16", path });
    ASSERT_EQ (raw.exitCode, 0) << raw.errors;
    const auto resource = parseVersionResource (raw.output);
    ASSERT_TRUE (resource.valid);

    // 0.5.2.0: major << 16 | minor, patch << 16 | build.
    EXPECT_EQ (resource.fileVersionMS, 0x00000005u);
    EXPECT_EQ (resource.fileVersionLS, 0x00020000u);
    EXPECT_EQ (resource.productVersionMS, 0x00000005u);
    EXPECT_EQ (resource.productVersionLS, 0x00020000u);

    const std::map<std::string, std::map<std::string, std::string>> expected{
        { "040904E4",
          { { "CompanyName", "Tamrow Audio" },
            { "FileDescription", "Ostrel Veruri" },
            { "FileVersion", "0.5.2" },
            { "ProductName", "Ostrel Veruri" },
            { "ProductVersion", "0.5.2" } } }
    };
    EXPECT_EQ (resource.strings, expected);
    EXPECT_EQ (resource.translations, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{ { 0x0409, 1252 } }));
}

//==============================================================================
// Loaded under Wine by a host that uses only the VST3 interfaces.
TEST (WindowsModuleUnderWine, factoryDescribesTheTwoClasses)
{
    const auto probe = underWine ({ OSTREL_WINDOWS_PROBE, windowsPath (modulePath) });
    ASSERT_EQ (probe.exitCode, 0) << probe.errors;
    auto facts = keyValues (probe.output);

    // JUCE 7.0.5 hands out its one factory with a new reference per call.
    const std::map<std::string, std::string> expected{
        { "InitDll", "1" },
        { "ExitDll", "1" },
        { "FactoryPerCall", "0" },
        { "getFactoryInfo", "0" },
        { "Vendor", "Tamrow Audio" },
        { "Url", "" },
        { "Email", "" },
        { "Flags", "0x10" }, // kUnicode
        { "Classes", "2" },
        // Windows GUID layout: kind bytes, then "Tssl" and "Ostl".
        { "Class0.Id", "01 EF CD AB 82 91 EB FA 54 73 73 6C 4F 73 74 6C" },
        { "Class0.Category", "Audio Module Class" },
        { "Class1.Id", "01 EF CD AB 34 12 CD AB 54 73 73 6C 4F 73 74 6C" },
        { "Class1.Category", "Component Controller Class" },
    };

    for (const auto& [key, value] : expected)
        EXPECT_EQ (facts[key], value) << key;

    for (const std::string prefix : { "Class0.", "Class1." })
    {
        EXPECT_EQ (facts[prefix + "Name"], "Ostrel Veruri");
        EXPECT_EQ (facts[prefix + "Cardinality"], "0x7FFFFFFF");
        EXPECT_EQ (facts[prefix + "Flags"], "0x0");
        EXPECT_EQ (facts[prefix + "SubCategories"], "Fx|Modulation");
        EXPECT_EQ (facts[prefix + "Vendor"], "Tamrow Audio");
        EXPECT_EQ (facts[prefix + "Version"], "0.5.2");
        // The SDK inside JUCE 7.0.5 is 3.7.2; the wrapper reports that.
        EXPECT_EQ (facts[prefix + "SdkVersion"], "VST 3.7.2");
    }
}

//==============================================================================
struct Bitmap
{
    int width = 0, height = 0;
    std::vector<std::array<int, 3>> pixels; // top row first, RGB

    std::array<int, 3> at (int x, int y) const { return pixels[static_cast<size_t> (y * width + x)]; }
};

// The 24-bit bottom-up BMP the probe writes.
Bitmap readBmp (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    const std::string in ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    Bitmap bitmap;

    auto u32 = [&] (size_t at)
    {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char> (in[at + static_cast<size_t> (i)]);
        return v;
    };

    if (in.size() < 54 || in.compare (0, 2, "BM") != 0 || (u32 (28) & 0xffff) != 24)
        return bitmap;

    const auto offset = u32 (10);
    const auto width = static_cast<int> (u32 (18));
    const auto height = static_cast<int> (u32 (22));
    const auto rowBytes = static_cast<size_t> ((width * 3 + 3) & ~3);

    if (width <= 0 || height <= 0 || offset + rowBytes * static_cast<size_t> (height) > in.size())
        return bitmap;

    bitmap.width = width;
    bitmap.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto at = offset + rowBytes * static_cast<size_t> (height - 1 - y) + static_cast<size_t> (3 * x);
            bitmap.pixels.push_back ({ static_cast<unsigned char> (in[at + 2]), static_cast<unsigned char> (in[at + 1]),
                                       static_cast<unsigned char> (in[at]) });
        }

    return bitmap;
}

std::array<int, 3> rgb (std::uint32_t colour)
{
    return { int (colour >> 16 & 0xff), int (colour >> 8 & 0xff), int (colour & 0xff) };
}

// `colour` at `alpha` painted over `below`.
std::array<int, 3> over (std::array<int, 3> below, std::array<int, 3> colour, double alpha)
{
    std::array<int, 3> result{};
    for (size_t i = 0; i < 3; ++i)
        result[i] = int (std::lround (below[i] + (colour[i] - below[i]) * alpha));
    return result;
}

bool near (std::array<int, 3> a, std::array<int, 3> b, int tolerance)
{
    for (size_t i = 0; i < 3; ++i)
        if (std::abs (a[i] - b[i]) > tolerance)
            return false;
    return true;
}

std::string describe (std::array<int, 3> c)
{
    return "(" + std::to_string (c[0]) + ", " + std::to_string (c[1]) + ", " + std::to_string (c[2]) + ")";
}

TEST (WindowsModuleUnderWine, editorOpensInAWindowAndPaints)
{
    const auto shot = (WineTestEnvironment::folder / "editor.bmp").string();
    const auto probe = underWine ({ OSTREL_WINDOWS_PROBE, windowsPath (modulePath), "--editor", windowsPath (shot) });
    ASSERT_EQ (probe.exitCode, 0) << probe.errors;

    auto facts = keyValues (probe.output);
    EXPECT_EQ (facts["Editor.Attached"], "1");
    EXPECT_EQ (facts["Editor.Width"], "996");
    EXPECT_EQ (facts["Editor.Height"], "570");
    ASSERT_EQ (facts["Editor.Saved"], "1");

    // The content scales of high-resolution displays, as a host sets them.
    EXPECT_EQ (facts["Editor.Scaled.125"], "1245x713");
    EXPECT_EQ (facts["Editor.Scaled.150"], "1494x855");
    EXPECT_EQ (facts["Editor.Scaled.200"], "1992x1140");
    EXPECT_EQ (facts["Editor.Scaled.120"], "1196x684");
    EXPECT_EQ (facts["Editor.Scaled.100"], "996x570");

    // The menus, worked with the mouse and keys: a value typed into the
    // rate knob's field (2.5 Hz at its skewed position), a zoom of 150 % that
    // reaches the host's frame, and a preset saved under the user's
    // Documents folder, where Windows hosts look for it.
    EXPECT_EQ (facts["Menus.PluginWindow"], "1");
    const auto skew = std::log (0.5) / std::log ((0.7 - 0.05) / 3.95);
    EXPECT_NEAR (std::stod (facts["Menus.TypedRate"].empty() ? "-1" : facts["Menus.TypedRate"]),
                 std::pow ((2.5 - 0.05) / 3.95, skew), 1.0e-3);
    EXPECT_EQ (facts["Menus.Resized"], "1494x855");
    EXPECT_EQ (facts["Menus.Zoomed"], "1494x855");
    EXPECT_EQ (facts["Menus.PresetSaved"], "1");

    const auto image = readBmp (shot);
    ASSERT_EQ (image.width, 996);
    ASSERT_EQ (image.height, 570);

    // Blending and the slow background gradient allow a few levels.
    constexpr int tolerance = 3;
    const auto bloom = rgb (0xb7d5ea);

    // The header rule: row 84, the full width, bloom at alpha 0x59 over the
    // background that the rows around it show.
    for (int x : { 0, 36, 498, 995 })
    {
        const auto background = image.at (x, 83);
        EXPECT_TRUE (near (image.at (x, 85), background, 1)) << x;
        EXPECT_TRUE (near (image.at (x, 84), over (background, bloom, 0x59 / 255.0), tolerance))
            << "header rule at x " << x << ": " << describe (image.at (x, 84));
    }

    // The footer rule: row 536 from x 36 to 959, bloom at alpha 0x35.
    for (int x : { 36, 498, 959 })
    {
        const auto background = image.at (x, 535);
        EXPECT_TRUE (near (image.at (x, 536), over (background, bloom, 0x35 / 255.0), tolerance))
            << "footer rule at x " << x << ": " << describe (image.at (x, 536));
    }
    for (int x : { 35, 960 })
        EXPECT_TRUE (near (image.at (x, 536), image.at (x, 535), 1)) << "no footer rule at x " << x;

    // Each band's colour, exactly, in the BAND AMOUNT panel (knob arcs, labels
    // and range captions).
    for (auto colour : { 0xa49bd6u, 0x86a6deu, 0x7cc6cfu, 0xc9e1eau })
    {
        int found = 0;
        for (int y = 295; y < 516; ++y)
            for (int x = 36; x < 417; ++x)
                found += near (image.at (x, y), rgb (colour), 2) ? 1 : 0;
        EXPECT_GE (found, 20) << "band colour " << describe (rgb (colour));
    }
}

//==============================================================================
// Renders and states through both builds' ostrel-render.
class WindowsAgainstLinux : public ::testing::Test
{
protected:
    fs::path folder;

    void SetUp () override
    {
        folder = WineTestEnvironment::folder / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories (folder);
    }

    std::string file (const std::string& name) const { return (folder / name).string(); }

    std::string generatedInput ()
    {
        const auto path = file ("input.wav");
        EXPECT_TRUE (writeFloatWav (path, twoSecondsOfTestMaterial()));
        return path;
    }

    ProcessResult renderOnLinux (std::vector<std::string> arguments)
    {
        arguments.insert (arguments.begin(), OSTREL_LINUX_RENDER);
        return runProcess (arguments);
    }

    // Paths in the arguments must already be Windows paths.
    ProcessResult renderOnWindows (std::vector<std::string> arguments, const std::string& plugin = modulePath)
    {
        arguments.insert (arguments.begin(), { OSTREL_WINDOWS_RENDER, "--plugin", windowsPath (plugin) });
        return underWine (arguments);
    }

    // The Windows render within renderTolerance of the Linux one, and the
    // negative control (Rate a small step away) well outside it.
    void expectSameRender (const std::string& linuxName, const std::string& windowsName, const std::string& controlName,
                           size_t samples)
    {
        const auto linuxWav = readFloatWav (file (linuxName));
        const auto windowsWav = readFloatWav (file (windowsName));
        const auto controlWav = readFloatWav (file (controlName));
        ASSERT_EQ (linuxWav.samples.size(), samples);
        ASSERT_EQ (windowsWav.samples.size(), linuxWav.samples.size());
        ASSERT_EQ (controlWav.samples.size(), linuxWav.samples.size());
        EXPECT_EQ (windowsWav.sampleRate, 48000);

        const auto difference = largestDifference (linuxWav, windowsWav);
        const auto controlDifference = largestDifference (linuxWav, controlWav);
        RecordProperty ("largestDifference", std::to_string (difference));
        RecordProperty ("controlDifference", std::to_string (controlDifference));
        std::cout << "largest |Windows - Linux| = " << difference << ", with Rate changed = " << controlDifference
                  << "\n";

        EXPECT_LE (difference, renderTolerance);
        EXPECT_GT (controlDifference, 100 * renderTolerance) << "the comparison cannot tell a changed parameter";
        // The render is not silence that would match anything.
        EXPECT_GT (*std::max_element (linuxWav.samples.begin(), linuxWav.samples.end()), 0.1f);
    }

    // "  12  split3  Split Mids/Air  4 kHz  4 kHz": identifier -> current text.
    static std::map<std::string, std::string> currentValues (const std::string& info)
    {
        std::map<std::string, std::string> values;
        std::istringstream lines (info);

        for (std::string line; std::getline (lines, line);)
        {
            if (! line.empty() && line.back() == '\r')
                line.pop_back();
            std::istringstream words (line);
            std::string index, identifier;
            if (! (words >> index >> identifier) || index.find_first_not_of ("0123456789") != std::string::npos)
                continue;
            // Columns are separated by two spaces; the last one is the current value.
            const auto at = line.rfind ("  ");
            values[identifier] = line.substr (at + 2);
        }

        return values;
    }
};

TEST_F (WindowsAgainstLinux, rendersTheSameAudioAsTheLinuxModule)
{
    const auto input = generatedInput();
    auto arguments = [&] (const std::string& input, const std::string& output, const std::string& rate)
    {
        return std::vector<std::string>{ input,   "-o",           output,  "--float",    "--block-size", "480",
                                         "--set", "rate=" + rate, "--set", "bloomon=on", "--set",        "amtlow=0.4" };
    };

    const auto onLinux = renderOnLinux (arguments (input, file ("linux.wav"), "1.2"));
    ASSERT_EQ (onLinux.exitCode, 0) << onLinux.errors;
    const auto onWindows = renderOnWindows (arguments (windowsPath (input), windowsPath (file ("windows.wav")), "1.2"));
    ASSERT_EQ (onWindows.exitCode, 0) << onWindows.errors;
    // The negative control: the same render with Rate a small step away.
    const auto control =
        renderOnWindows (arguments (windowsPath (input), windowsPath (file ("windows-control.wav")), "1.25"));
    ASSERT_EQ (control.exitCode, 0) << control.errors;

    expectSameRender ("linux.wav", "windows.wav", "windows-control.wav", size_t (2 * 2 * 48000));
}

TEST_F (WindowsAgainstLinux, clapModuleRendersTheDemoPhraseAsTheLinuxVst3Module)
{
    // The built-in demo phrase, in blocks of an odd length, with Bloom on
    // (its envelope is where the two C libraries differ), through the CLAP
    // module under Wine against the product's reference, the Linux VST3.
    auto arguments = [] (const std::string& output, const std::string& rate)
    {
        return std::vector<std::string>{ "-o",    output,         "--float", "--block-size", "333",
                                         "--set", "rate=" + rate, "--set",   "bloomon=on" };
    };

    const auto onLinux = renderOnLinux (arguments (file ("linux.wav"), "1.2"));
    ASSERT_EQ (onLinux.exitCode, 0) << onLinux.errors;
    const auto onWindows = renderOnWindows (arguments (windowsPath (file ("windows.wav")), "1.2"), clapModulePath);
    ASSERT_EQ (onWindows.exitCode, 0) << onWindows.errors;
    const auto control =
        renderOnWindows (arguments (windowsPath (file ("windows-control.wav")), "1.25"), clapModulePath);
    ASSERT_EQ (control.exitCode, 0) << control.errors;

    // About four and a half seconds of stereo at 48 kHz.
    expectSameRender ("linux.wav", "windows.wav", "windows-control.wav", size_t (2 * 216000));
}

TEST_F (WindowsAgainstLinux, loadsAStateSavedByTheLinuxBuild)
{
    const auto input = generatedInput();
    const auto state = file ("linux.state");
    const auto saved = renderOnLinux ({ input, "-o", file ("linux.wav"), "--set", "rate=1.5", "--set", "mix=0.3",
                                        "--set", "bloomon=on", "--set", "split2=1500", "--set", "output=-6", "--set",
                                        "amtair=0.25", "--state-out", state });
    ASSERT_EQ (saved.exitCode, 0) << saved.errors;

    const auto onLinux = renderOnLinux ({ "--info", "--state-in", state });
    const auto onWindows = renderOnWindows ({ "--info", "--state-in", windowsPath (state) });
    const auto defaults = renderOnWindows ({ "--info" });
    ASSERT_EQ (onLinux.exitCode, 0) << onLinux.errors;
    ASSERT_EQ (onWindows.exitCode, 0) << onWindows.errors;
    ASSERT_EQ (defaults.exitCode, 0) << defaults.errors;

    const auto linuxValues = currentValues (onLinux.output);
    const auto windowsValues = currentValues (onWindows.output);
    const auto defaultValues = currentValues (defaults.output);
    ASSERT_EQ (linuxValues.size(), 18u) << onLinux.output; // seventeen and the wrapper's bypass

    // Every parameter as the Linux build restored it, and the ones the state
    // changed really moved away from their defaults.
    EXPECT_EQ (windowsValues, linuxValues);
    for (const auto* changed : { "rate", "mix", "bloomon", "split2", "output", "amtair" })
        EXPECT_NE (windowsValues.at (changed), defaultValues.at (changed)) << changed;
    EXPECT_EQ (windowsValues.at ("rate"), "1.5 Hz");
    EXPECT_EQ (windowsValues.at ("mix"), "30%");
    EXPECT_EQ (windowsValues.at ("bloomon"), "On");
}

TEST_F (WindowsAgainstLinux, opensTheBundleFolderAsWindowsHostsDo)
{
    // ".../Ostrel Veruri.vst3/Contents/x86_64-win/Ostrel Veruri.vst3" -> the bundle folder.
    const auto bundle = fs::path (modulePath).parent_path().parent_path().parent_path();
    ASSERT_TRUE (fs::is_directory (bundle)) << bundle;

    const auto info = underWine ({ OSTREL_WINDOWS_RENDER, "--plugin", windowsPath (bundle.string()), "--info" });
    ASSERT_EQ (info.exitCode, 0) << info.errors;
    EXPECT_EQ (currentValues (info.output).size(), 18u) << info.output;
}
} // namespace
