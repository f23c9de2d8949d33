// The Windows installer as a Windows user meets it, under Wine in a fresh
// 64-bit prefix: silent install, the VST3 bundle and the CLAP module where
// Windows hosts look for them, the manual with its Start-menu entry, the
// uninstall entry in the 64-bit registry view, audio through the installed
// module, an install over it, and an uninstall that leaves nothing of ours
// behind.
#include "ReleaseFiles.h"
#include "TestMaterial.h"
#include "VersionResource.h"
#include "WavFiles.h"
#include "WineTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace
{
using namespace release;

const auto* const wine = ::testing::AddGlobalTestEnvironment (new WineTestEnvironment);

const std::string setupProgram = artefact (stem() + "-win64-setup.exe").string();
const std::string installedBundleOnWindows = "C:\\Program Files\\Common Files\\VST3\\" + product + ".vst3";
const std::string installedClapOnWindows = "C:\\Program Files\\Common Files\\CLAP\\" + product + ".clap";
const std::string installFolderOnWindows = "C:\\Program Files\\" + vendor + "\\" + product;
const std::string manualName = product + " Manual.html";
const std::string manualShortcut = product + " Manual.lnk";
const std::string uninstallKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product;
// Where a 32-bit installer would have written it.
const std::string uninstallKey32 =
    "HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product;

fs::path driveC ()
{
    return WineTestEnvironment::folder / "prefix" / "drive_c";
}

fs::path installedBundle ()
{
    return driveC() / "Program Files" / "Common Files" / "VST3" / (product + ".vst3");
}

// The CLAP module, in the folder every CLAP plug-in of the machine shares.
fs::path installedClap ()
{
    return driveC() / "Program Files" / "Common Files" / "CLAP" / (product + ".clap");
}

fs::path presetFolder ()
{
    return driveC() / "ProgramData" / "VST3 Presets" / vendor / product;
}

fs::path installFolder ()
{
    return driveC() / "Program Files" / vendor / product;
}

// The product's folder in every user's Start menu.
fs::path startMenuFolder ()
{
    return driveC() / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" / "Programs" / product;
}

// The temporary home folder, where Wine writes the Linux menu entries it
// makes of Start-menu shortcuts.
fs::path home ()
{
    return WineTestEnvironment::folder / "home";
}

std::set<std::string> newSince (const std::set<std::string>& before, const std::set<std::string>& now)
{
    std::set<std::string> added;
    std::set_difference (now.begin(), now.end(), before.begin(), before.end(), std::inserter (added, added.end()));
    return added;
}

// A key's values in the 64-bit registry view as `reg query` prints them
// ("    Name    REG_SZ    value"), the type dropped; empty when the key is missing.
std::map<std::string, std::string> registryValues (const std::string& key)
{
    const auto query = underWine ({ "reg", "query", key, "/reg:64" });
    std::map<std::string, std::string> values;
    if (query.exitCode != 0)
        return values;

    for (const auto& line : linesOf (query.output))
    {
        if (line.rfind ("    ", 0) != 0)
            continue;
        const auto typeAt = line.find ("    REG_", 4);
        const auto valueAt = typeAt == std::string::npos ? typeAt : line.find ("    ", typeAt + 4);
        if (valueAt != std::string::npos)
            values[line.substr (4, typeAt - 4)] = line.substr (valueAt + 4);
    }
    return values;
}

std::uintmax_t bytesUnder (const fs::path& folder)
{
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator (folder))
        if (entry.is_regular_file())
            bytes += entry.file_size();
    return bytes;
}

bool containsIgnoringCase (std::string text, std::string part)
{
    auto lower = [] (std::string& s)
    { std::transform (s.begin(), s.end(), s.begin(), [] (unsigned char c) { return (char) std::tolower (c); }); };
    lower (text);
    lower (part);
    return text.find (part) != std::string::npos;
}

//==============================================================================
TEST (WindowsInstaller, isA64BitProgramCarryingTheProductIdentity)
{
    const auto header = runProcess ({ OSTREL_OBJDUMP, "-f", setupProgram });
    ASSERT_EQ (header.exitCode, 0) << header.errors;
    EXPECT_NE (header.output.find ("file format pei-x86-64"), std::string::npos) << header.output;

    const auto raw = runProcess ({ OSTREL_WRESTOOL, "-x", "--raw", "--type=16", setupProgram });
    ASSERT_EQ (raw.exitCode, 0) << raw.errors;
    const auto resource = parseVersionResource (raw.output);
    ASSERT_TRUE (resource.valid);
    ASSERT_EQ (resource.strings.size(), 1u);

    const auto& strings = resource.strings.begin()->second;
    EXPECT_EQ (strings.at ("ProductName"), product);
    EXPECT_EQ (strings.at ("CompanyName"), vendor);
    EXPECT_EQ (strings.at ("ProductVersion"), version);
    EXPECT_EQ (strings.at ("FileVersion"), version);

    // "0.5.2" as the fixed part holds it: major << 16 | minor, patch << 16 | 0.
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ (std::sscanf (version.c_str(), "%u.%u.%u", &major, &minor, &patch), 3);
    EXPECT_EQ (resource.productVersionMS, major << 16 | minor);
    EXPECT_EQ (resource.productVersionLS, patch << 16);
}

//==============================================================================
// One user's story, step by step on the same prefix.
TEST (WindowsInstaller, installsRendersInstallsAgainAndUninstallsWithoutTrace)
{
    TemporaryFolder work ("installer");
    waitForWine();
    const auto before = entriesUnder (driveC());
    const auto homeBefore = entriesUnder (home());

    //--- Silent install
    const auto install = underWine ({ setupProgram, "/S" });
    ASSERT_EQ (install.exitCode, 0) << install.errors;
    waitForWine();

    // The bundle, exactly as built, where Windows hosts look for VST3 plug-ins.
    ASSERT_TRUE (fs::is_directory (installedBundle())) << installedBundle();
    EXPECT_EQ (entriesUnder (installedBundle()), shippedWindowsBundleEntries());
    const auto module = "Contents/x86_64-win/" + product + ".vst3";
    EXPECT_TRUE (readFile (installedBundle() / module) == readFile (fs::path (OSTREL_WINDOWS_VST3) / module))
        << "the installed module differs from the one built";
    const auto builtClap = readFile (OSTREL_WINDOWS_CLAP);
    ASSERT_FALSE (builtClap.empty()) << "cannot read " << OSTREL_WINDOWS_CLAP;
    EXPECT_TRUE (readFile (installedClap()) == builtClap) << "the installed CLAP differs from the one built";
    EXPECT_EQ (entriesUnder (installedClap().parent_path()), std::set<std::string>{ product + ".clap" });

    // The factory presets where hosts look for presets shared by all users.
    EXPECT_EQ (entriesUnder (presetFolder()), factoryPresetFiles());

    // The licences and the manual beside the uninstaller, nothing else.
    EXPECT_EQ (entriesUnder (installFolder()),
               (std::set<std::string>{ "LICENSE", "OFL.txt", "THIRD-PARTY-NOTICES", manualName, "Uninstall.exe" }));
    const fs::path source = OSTREL_SOURCE_DIR;
    EXPECT_EQ (readFile (installFolder() / "LICENSE"), readFile (source / "LICENSE"));
    EXPECT_EQ (readFile (installFolder() / "THIRD-PARTY-NOTICES"), readFile (source / "THIRD-PARTY-NOTICES"));
    EXPECT_EQ (readFile (installFolder() / "OFL.txt"), readFile (source / "assets" / "fonts" / "OFL.txt"));
    EXPECT_TRUE (readFile (installFolder() / manualName) == releasedManual())
        << "the installed manual differs from " << OSTREL_MANUAL;

    // The manual in every user's Start menu: a shortcut whose link information
    // holds the installed file's path, as Windows resolves it (NUL-ended).
    EXPECT_EQ (entriesUnder (startMenuFolder()), std::set<std::string>{ manualShortcut });
    const auto shortcut = readFile (startMenuFolder() / manualShortcut);
    EXPECT_NE (shortcut.find (installFolderOnWindows + "\\" + manualName + '\0'), std::string::npos)
        << "the shortcut does not lead to the installed manual";

    // Wine makes a Linux menu entry of the shortcut, in the home folder: the
    // entry, its menu file and the descriptions of the menu's folders. Nothing
    // else of the install lands outside the prefix.
    const std::string menuEntries = ".local/share/applications/wine/",
                      menuFiles = ".config/menus/applications-merged/wine-",
                      menuFolders = ".local/share/desktop-directories/wine-";
    const auto homeAfterInstall = entriesUnder (home());
    for (const auto& path : newSince (homeBefore, homeAfterInstall))
        EXPECT_TRUE (path.rfind (menuEntries, 0) == 0 || path.rfind (menuFiles, 0) == 0 ||
                     path.rfind (menuFolders, 0) == 0)
            << "new in the home folder: " << path;
    EXPECT_EQ (homeAfterInstall.count (menuFiles + "Programs-" + product + "-" + product + " Manual.menu"), 1u);
    const auto menuEntry = menuEntries + "Programs/" + product + "/" + product + " Manual.desktop";
    std::map<std::string, std::string> desktopEntry;
    for (const auto& line : linesOf (readFile (home() / menuEntry)))
        if (const auto at = line.find ('='); at != std::string::npos)
            desktopEntry[line.substr (0, at)] = line.substr (at + 1);
    EXPECT_EQ (desktopEntry["Name"], product + " Manual") << menuEntry;
    const auto& exec = desktopEntry["Exec"];
    EXPECT_TRUE (exec.size() >= 4 && exec.compare (exec.size() - 4, 4, ".lnk") == 0)
        << "the menu entry does not open the shortcut: " << exec;
    EXPECT_EQ (buildMachinePathsIn (installedBundle()), std::vector<std::string>{});
    EXPECT_EQ (buildMachinePathsIn (installFolder()), std::vector<std::string>{});

    // The uninstall entry, in the 64-bit view only.
    const auto entry = registryValues (uninstallKey);
    ASSERT_FALSE (entry.empty()) << "no uninstall key " << uninstallKey;
    const auto uninstaller = installFolderOnWindows + "\\Uninstall.exe";
    const std::map<std::string, std::string> expected{
        { "DisplayName", product },
        { "Publisher", vendor },
        { "DisplayVersion", version },
        { "InstallLocation", installFolderOnWindows },
        { "UninstallString", "\"" + uninstaller + "\"" },
        { "QuietUninstallString", "\"" + uninstaller + "\" /S" },
        { "NoModify", "0x1" },
        { "NoRepair", "0x1" },
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ (entry.count (name) ? entry.at (name) : "(missing)", value) << name;
    // The installed size in KiB, as Windows lists it: within a KiB per file of the files on disk.
    ASSERT_EQ (entry.count ("EstimatedSize"), 1u);
    const auto estimated = std::stoul (entry.at ("EstimatedSize"), nullptr, 16);
    const auto kib = (bytesUnder (installedBundle()) + fs::file_size (installedClap()) + bytesUnder (installFolder()) +
                      bytesUnder (presetFolder())) /
                     1024;
    EXPECT_NEAR (double (estimated), double (kib), 8.0);
    EXPECT_TRUE (registryValues (uninstallKey32).empty()) << "the uninstall entry is in the 32-bit view";

    //--- Renders through the installed modules: the VST3 named by its bundle folder as hosts list it
    const auto input = writeTestMaterial (work.path());
    const auto windowsRender =
        underWine (withRenderSettings ({ OSTREL_WINDOWS_RENDER, "--plugin", installedBundleOnWindows,
                                         windowsPath (input), "-o", windowsPath ((work / "windows.wav").string()) }));
    ASSERT_EQ (windowsRender.exitCode, 0) << windowsRender.errors;

    const auto windowsWav = readFloatWav ((work / "windows.wav").string());
    const auto linuxWav = renderedByTheBuild (work.path(), input);
    ASSERT_EQ (linuxWav.samples.size(), size_t (2 * 2 * 48000));
    ASSERT_EQ (windowsWav.samples.size(), linuxWav.samples.size());
    EXPECT_LE (largestDifference (windowsWav, linuxWav), renderTolerance);
    EXPECT_GT (*std::max_element (windowsWav.samples.begin(), windowsWav.samples.end()), 0.1f) << "a silent render";

    // The CLAP sounds as the VST3 module does.
    const auto clapRender =
        underWine (withRenderSettings ({ OSTREL_WINDOWS_RENDER, "--plugin", installedClapOnWindows, windowsPath (input),
                                         "-o", windowsPath ((work / "windows-clap.wav").string()) }));
    ASSERT_EQ (clapRender.exitCode, 0) << clapRender.errors;
    const auto clapWav = readFloatWav ((work / "windows-clap.wav").string());
    ASSERT_EQ (clapWav.samples.size(), linuxWav.samples.size());
    EXPECT_LE (largestDifference (clapWav, linuxWav), renderTolerance);

    // The Windows module takes the presets the Linux build wrote, found in the installed bundle.
    const auto preset =
        underWine ({ OSTREL_WINDOWS_RENDER, "--plugin", installedBundleOnWindows, "--preset", "Slow Swirl", "--info" });
    ASSERT_EQ (preset.exitCode, 0) << preset.errors;
    // The rate row's last column is its current value: Slow Swirl's 0.08 Hz.
    std::string rateRow;
    std::istringstream rows (preset.output);
    for (std::string row; std::getline (rows, row);)
        if (row.find ("  rate  ") != std::string::npos)
            rateRow = row.substr (0, row.find_last_not_of ("\r ") + 1);
    const std::string slowSwirlRate = "  0.08 Hz";
    EXPECT_TRUE (rateRow.size() > slowSwirlRate.size() &&
                 rateRow.compare (rateRow.size() - slowSwirlRate.size(), slowSwirlRate.size(), slowSwirlRate) == 0)
        << preset.output;

    //--- Install again over it: a file an older version left in the bundle goes
    const auto leftOver = installedBundle() / "Contents" / "x86_64-win" / "left-over.dll";
    std::ofstream (leftOver) << "from an older version";
    const auto again = underWine ({ setupProgram, "/S" });
    ASSERT_EQ (again.exitCode, 0) << again.errors;
    waitForWine();
    EXPECT_FALSE (fs::exists (leftOver));
    EXPECT_EQ (entriesUnder (installedBundle()), shippedWindowsBundleEntries());
    EXPECT_TRUE (readFile (installedClap()) == builtClap);
    EXPECT_EQ (entriesUnder (presetFolder()), factoryPresetFiles());
    EXPECT_EQ (registryValues (uninstallKey), entry);

    //--- Silent uninstall, the way Windows' own "Apps" list runs it, then a restart
    // (the uninstaller runs from a copy in Temp that Windows removes at restart).
    const auto quiet = entry.at ("QuietUninstallString");
    ASSERT_EQ (quiet.front(), '"');
    const auto program = quiet.substr (1, quiet.find ('"', 1) - 1);
    const auto uninstall = underWine ({ program, "/S" });
    ASSERT_EQ (uninstall.exitCode, 0) << uninstall.errors;
    waitForWine();
    const auto restart = underWine ({ "wineboot", "--restart" });
    ASSERT_EQ (restart.exitCode, 0) << restart.errors;
    waitForWine();

    EXPECT_TRUE (registryValues (uninstallKey).empty()) << "the uninstall key is left";
    // What is new since before the install may only be the shared VST3 and
    // CLAP folders every plug-in installs into, and the empty staging folders
    // of the uninstaller's copy (the manual and the Start-menu folder are
    // gone); nothing that was there has gone.
    const auto after = entriesUnder (driveC());
    for (const auto& path : after)
    {
        if (before.count (path) != 0)
            continue;
        const bool sharedPluginFolder =
            path == "Program Files/Common Files/VST3/" || path == "Program Files/Common Files/CLAP/";
        const bool uninstallerStaging = path.find ("/Temp/~nsu") != std::string::npos && path.back() == '/';
        EXPECT_TRUE ((sharedPluginFolder || uninstallerStaging) && fs::is_empty (driveC() / path))
            << "left after uninstalling: " << path;
    }
    for (const auto& path : before)
        EXPECT_EQ (after.count (path), 1u) << "gone after uninstalling: " << path;

    // Wine's menu builder, run at the restart, removes the Linux menu entry and
    // its menu file once the shortcut is gone, and forgets them in the
    // registry; it keeps the folders it made for the entries and their
    // descriptions. Those are Wine's: on Windows there are none.
    const auto homeAfter = entriesUnder (home());
    EXPECT_EQ (
        newSince (homeBefore, homeAfter),
        (std::set<std::string>{ menuEntries, menuEntries + "Programs/", menuEntries + "Programs/" + product + "/",
                                menuFolders + "wine.directory", menuFolders + "Programs.directory",
                                menuFolders + "Programs-" + product + ".directory" }));
    for (const auto& path : homeBefore)
        EXPECT_EQ (homeAfter.count (path), 1u) << "gone from the home folder after uninstalling: " << path;

    // The registry on disk (written out once Wine's server has ended) names us nowhere.
    for (const auto* hive : { "system.reg", "user.reg", "userdef.reg" })
    {
        const auto text = readFile (WineTestEnvironment::folder / "prefix" / hive);
        EXPECT_FALSE (containsIgnoringCase (text, product)) << hive << " names " << product;
        EXPECT_FALSE (containsIgnoringCase (text, vendor)) << hive << " names " << vendor;
    }
}
} // namespace
