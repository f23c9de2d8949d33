// The Debian packages as Debian's tools and a Linux user meet them: lintian,
// the file list against the table of what each must hold, the control
// fields, and the contents unpacked into a temporary root, where each format
// runs: the VST3 plug-in through ostrel-render, the LV2 plug-in through
// lilv's tools, the CLAP plug-in through qtractor's scanner, the standalone
// application in a window on a virtual display.
// The arm64 package's programs run under qemu as a NEON processor.
#include "ReleaseFiles.h"
#include "TestMaterial.h"
#include "WavFiles.h"
#include "WineTestEnvironment.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

// Tests the finished .deb files, once for each architecture in a table. The fixture unpacks a
// package on first use into a temporary root that is kept for the whole suite, so the tests share
// that tree and must leave it unchanged. Some tests question the package through dpkg-deb and
// lintian, some compare unpacked files with tables or with the build's output, and others run the
// installed programs, with the emulator's command in front where one is needed. Helpers turn tool
// output into maps and sets, so that missing and surplus entries both fail a comparison.
extern char** environ;

namespace
{
using namespace release;

const std::string packageName = "ostrel-veruri";

struct Flavour
{
    std::string architecture;          // Debian's name
    std::string vst3Folder;            // the VST3 bundle's name for it
    std::string multiarch;             // Debian's folder name for its libraries
    std::vector<std::string> emulator; // what runs its programs here
    float renderTolerance;             // from the x86-64 build's render, per sample
    std::string elfMachine;            // its processor as readelf names it
};

const Flavour flavours[]{
    { "amd64", "x86_64-linux", "x86_64-linux-gnu", {}, 0.0f, x86_64Machine },
    { "arm64",
      "aarch64-linux",
      "aarch64-linux-gnu",
      { OSTREL_QEMU_AARCH64, "-cpu", "cortex-a72" },
      1e-5f,
      aarch64Machine },
};

class DebianPackage : public ::testing::TestWithParam<Flavour>
{
protected:
    // Each package's contents, unpacked once for the suite as dpkg would install them.
    static inline std::map<std::string, std::unique_ptr<TemporaryFolder>> roots;

    void SetUp () override
    {
        auto& root = roots[flavour().architecture];
        if (root != nullptr)
            return;
        root = std::make_unique<TemporaryFolder> ("deb-root-" + flavour().architecture);
        const auto unpacked = runProcess ({ OSTREL_DPKG_DEB, "-x", packageFile(), root->path().string() });
        ASSERT_EQ (unpacked.exitCode, 0) << unpacked.errors;
    }

    // Runs after the suite's last test and drops the folders there, instead of leaving them to the
    // destruction of statics at exit.
    static void TearDownTestSuite () { roots.clear(); }

    const Flavour& flavour () const { return GetParam(); }
    bool native () const { return flavour().emulator.empty(); }
    std::string packageFile () const
    {
        return artefact (packageName + "_" + version + "_" + flavour().architecture + ".deb").string();
    }
    fs::path rootPath () const { return roots.at (flavour().architecture)->path(); }
    fs::path installed (const std::string& path) const { return rootPath() / path; }

    // A packaged program's command, under the emulator where it needs one.
    std::vector<std::string> program (std::vector<std::string> command) const
    {
        // { "x", "--help" } becomes { qemu, "-cpu", "cortex-a72", "x", "--help" } for arm64 and
        // stays as it is for amd64, whose emulator list is empty.
        command.insert (command.begin(), flavour().emulator.begin(), flavour().emulator.end());
        return command;
    }

    // The test material through a packaged (stripped) plug-in, rendered by the
    // packaged ostrel-render, is exactly what the build's VST3 module renders;
    // on arm64, within the tolerance of another processor's arithmetic.
    void expectPackagedRenderSoundsAsTheBuild (const std::string& plugin) const
    {
        TemporaryFolder work ("deb-render");
        const auto input = writeTestMaterial (work.path());
        const auto packaged =
            runProcess (program (withRenderSettings ({ installed ("usr/bin/ostrel-render").string(), "--plugin", plugin,
                                                       input, "-o", (work / "packaged.wav").string() })));
        ASSERT_EQ (packaged.exitCode, 0) << packaged.errors;

        const auto packagedWav = readFloatWav ((work / "packaged.wav").string());
        const auto builtWav = renderedByTheBuild (work.path(), input);
        ASSERT_EQ (packagedWav.samples.size(), size_t (2 * 2 * 48000));
        if (flavour().renderTolerance == 0.0f)
            EXPECT_TRUE (packagedWav.samples == builtWav.samples) << largestDifference (packagedWav, builtWav);
        else
            EXPECT_LE (largestDifference (packagedWav, builtWav), flavour().renderTolerance);
    }
};

//==============================================================================
TEST_P (DebianPackage, lintianFindsNoError)
{
    const auto lintian = runProcess ({ OSTREL_LINTIAN, "--fail-on", "error", "--display-info", packageFile() });
    EXPECT_EQ (lintian.exitCode, 0) << lintian.output << lintian.errors;

    // Warnings and notes are listed for the release notes; errors fail.
    for (const auto& line : linesOf (lintian.output))
    {
        EXPECT_NE (line.rfind ("E: ", 0), 0u) << line;
        if (! line.empty())
            std::cout << "lintian: " << line << "\n";
    }
}

// "-rwxr-xr-x root/root 123 2026-12-14 10:00 ./usr/bin/x" -> path -> mode and owner.
std::map<std::string, std::string> packageListing (const std::string& packageFile)
{
    const auto listing = runProcess ({ OSTREL_DPKG_DEB, "--contents", packageFile });
    EXPECT_EQ (listing.exitCode, 0) << listing.errors;
    std::map<std::string, std::string> entries;

    for (const auto& line : linesOf (listing.output))
    {
        std::istringstream words (line);
        std::string mode, owner, size, date, time;
        words >> mode >> owner >> size >> date >> time;
        std::string path;
        // The path is read as the rest of the line, since it may contain spaces; std::ws first
        // drops the gap after the time.
        std::getline (words >> std::ws, path);
        // Folders are left out, so the table lists files only. A symbolic link would stay in, with
        // a mode starting with "l", and fail the comparison as a surplus entry.
        if (mode.front() != 'd')
            entries[path.substr (2)] = mode + " " + owner; // without "./"
    }

    return entries;
}

TEST_P (DebianPackage, holdsExactlyTheFilesOfItsTable)
{
    const std::string program = "-rwxr-xr-x root/root", data = "-rw-r--r-- root/root";
    const std::string vst3 = "usr/lib/vst3/" + product + ".vst3/", lv2 = "usr/lib/lv2/" + product + ".lv2/";
    const std::string doc = "usr/share/doc/" + packageName + "/";
    std::map<std::string, std::string> table{
        { "usr/bin/ostrel-render", program },
        { "usr/bin/" + packageName, program },
        { vst3 + "Contents/" + flavour().vst3Folder + "/" + product + ".so", program },
        { lv2 + "lib" + product + ".so", program },
        { lv2 + "manifest.ttl", data },
        { lv2 + "dsp.ttl", data },
        { lv2 + "ui.ttl", data },
        { lv2 + "factory-presets.ttl", data },
        // Where CLAP hosts look for every user's plug-ins.
        { "usr/lib/clap/" + product + ".clap", program },
        { "usr/share/applications/" + packageName + ".desktop", data },
        { "usr/share/man/man1/ostrel-render.1.gz", data },
        { "usr/share/man/man1/" + packageName + ".1.gz", data },
        { doc + "copyright", data },
        { doc + "changelog.gz", data },
        { doc + "THIRD-PARTY-NOTICES", data },
        { doc + "OFL.txt", data },
        // The user manual, and its registration with doc-base for documentation browsers.
        { doc + "manual.html", data },
        { "usr/share/doc-base/" + packageName + "-manual", data },
    };
    // The factory presets in the bundle, and where hosts look for presets shared by all users.
    for (const auto& preset : factoryPresetFiles())
    {
        table[vst3 + "Contents/Resources/Presets/" + preset] = data;
        table["usr/share/vst3/presets/" + vendor + "/" + product + "/" + preset] = data;
    }
    for (int size : { 16, 32, 48, 64, 128, 256 })
        table["usr/share/icons/hicolor/" + std::to_string (size) + "x" + std::to_string (size) + "/apps/" +
              packageName + ".png"] = data;

    EXPECT_EQ (packageListing (packageFile()), table);
}

TEST_P (DebianPackage, holdsTheManualAsReleased)
{
    EXPECT_TRUE (readFile (installed ("usr/share/doc/" + packageName + "/manual.html")) == releasedManual())
        << "the packaged manual differs from " << OSTREL_MANUAL;
}

TEST_P (DebianPackage, iconsArePicturesOfTheSizeTheirFolderNames)
{
    for (int size : { 16, 32, 48, 64, 128, 256 })
    {
        const auto side = std::to_string (size);
        const auto png =
            readFile (installed ("usr/share/icons/hicolor/" + side + "x" + side + "/apps/" + packageName + ".png"));
        // A PNG starts with an 8-byte signature, then the header chunk's length and type in 4
        // bytes each, so the width is at 16 and the height at 20. The last byte read is at 23,
        // hence at least 24 bytes.
        ASSERT_GE (png.size(), 24u) << side;
        EXPECT_EQ (png.substr (0, 8), std::string ("\x89PNG\r\n\x1a\n", 8)) << side;
        // Reads a big-endian number: bytes 0, 0, 1, 0 give 256. The cast to uint8_t comes first
        // because a plain char may be signed, and a byte from 0x80 up would then spread its sign
        // over the higher bits.
        auto big32 = [&] (size_t at)
        {
            return unsigned (uint8_t (png[at])) << 24 | unsigned (uint8_t (png[at + 1])) << 16 |
                   unsigned (uint8_t (png[at + 2])) << 8 | unsigned (uint8_t (png[at + 3]));
        };
        EXPECT_EQ (big32 (16), unsigned (size)) << "width of " << side;
        EXPECT_EQ (big32 (20), unsigned (size)) << "height of " << side;
    }
}

TEST_P (DebianPackage, desktopEntryStartsThePackagedApplicationWithItsIcon)
{
    std::map<std::string, std::string> entry;
    // Splits at the first "=", so a value may contain more of them; group headings and blank lines
    // have none and are passed over.
    for (const auto& line : linesOf (readFile (installed ("usr/share/applications/" + packageName + ".desktop"))))
        if (const auto at = line.find ('='); at != std::string::npos)
            entry[line.substr (0, at)] = line.substr (at + 1);

    EXPECT_EQ (entry["Name"], product);
    EXPECT_EQ (entry["Type"], "Application");
    // The whole value serves as a file name, so Exec has to be the bare program name, without
    // arguments or field codes. A missing Exec leaves "usr/bin/", a folder, which fails as well.
    EXPECT_TRUE (fs::is_regular_file (installed ("usr/bin/" + entry["Exec"]))) << entry["Exec"];
    // Icon is a name without size or extension, as icon themes look it up.
    EXPECT_TRUE (fs::exists (installed ("usr/share/icons/hicolor/256x256/apps/" + entry["Icon"] + ".png")))
        << entry["Icon"];
}

TEST_P (DebianPackage, manualPageOfOstrelRenderCoversEveryOptionOfItsHelp)
{
    const auto help = runProcess (program ({ installed ("usr/bin/ostrel-render").string(), "--help" }));
    ASSERT_EQ (help.exitCode, 0) << help.errors;
    auto manual =
        runProcess ({ "/bin/gzip", "-dc", installed ("usr/share/man/man1/ostrel-render.1.gz").string() }).output;
    // roff writes a hyphen as "\-".
    for (auto at = manual.find ("\\-"); at != std::string::npos; at = manual.find ("\\-", at))
        manual.erase (at, 1);

    std::istringstream words (help.output);
    int options = 0;
    for (std::string word; words >> word;)
        if (word.rfind ("--", 0) == 0 && word.size() > 2)
        {
            // Cuts at the first character that is neither a hyphen nor a lower-case letter; a word
            // without one is kept whole.
            word = word.substr (0, word.find_first_not_of ("-abcdefghijklmnopqrstuvwxyz")); // "--list-presets)"
            ++options;
            EXPECT_NE (manual.find (word), std::string::npos) << word << " is missing from the manual page";
        }
    // Guards against a help text in which no options were recognised, for which the loop would
    // check nothing. Repeated options count again.
    EXPECT_GE (options, 10) << help.output;
    EXPECT_NE (manual.find (".TH OSTREL-RENDER \"1\""), std::string::npos);
}

//==============================================================================
// Which package holds a library the dynamic linker would load for this
// soname: Debian keeps every architecture's libraries in its multiarch
// folders (the build machine's ldconfig cache lists only its own).
std::string packageOfLibrary (const std::string& soname, const std::string& multiarch)
{
    // Kept across both architectures' tests to save a dpkg-query for each repeated library. The
    // key therefore includes the multiarch folder, as in "x86_64-linux-gnu/libm.so.6".
    static std::map<std::string, std::string> known;
    const auto key = multiarch + "/" + soname;
    if (const auto found = known.find (key); found != known.end())
        return found->second;

    // With /lib merged into /usr/lib, dpkg knows each file by one of the two names.
    for (const auto& folder : { "/usr/lib/", "/lib/" })
    {
        const auto candidate = folder + key;
        if (! fs::exists (candidate))
            continue;
        // dpkg-query finds nothing and fails when the package registered the file under the other
        // folder name; the loop then tries that one.
        const auto owner = runProcess ({ "/usr/bin/dpkg-query", "--search", candidate });
        // The answer reads like "libx11-6:amd64: /usr/lib/...", so the text before the first colon
        // or comma is the package name.
        if (owner.exitCode == 0)
            return known[key] = owner.output.substr (0, owner.output.find_first_of (":,"));
    }
    // Returned as if it were a package name: no dependency can match it, so the comparison fails
    // and its message shows the soname.
    return "(no package holds " + soname + ")";
}

TEST_P (DebianPackage, dependsOnExactlyThePackagesItsBinariesLoad)
{
    std::set<std::string> loaded;
    for (const auto& path : entriesUnder (rootPath()))
    {
        const auto file = rootPath() / path;
        // The slash is tested first so that a folder is never read as a file. The ELF mark is
        // written as two literals because "\x7fE" would take the E as another hex digit.
        if (path.back() == '/' || readFile (file).substr (0, 4) != "\x7f"
                                                                   "ELF")
            continue;
        const auto dynamic = runProcess ({ OSTREL_READELF, "--dynamic", file.string() });
        for (const auto& line : linesOf (dynamic.output))
            if (const auto at = line.find ("Shared library: ["); at != std::string::npos)
                loaded.insert (
                    packageOfLibrary (line.substr (at + 17, line.find (']', at) - at - 17), flavour().multiarch));
    }
    ASSERT_GE (loaded.size(), 5u);

    // "libc6 (>= 2.35), libx11-6 | other": the package names.
    const auto depends = runProcess ({ OSTREL_DPKG_DEB, "--field", packageFile(), "Depends" }).output;
    std::set<std::string> declared;
    // Version conditions go first; their operators and numbers would otherwise be split into words
    // and counted as packages.
    auto names = withoutParentheses (depends);
    std::replace (names.begin(), names.end(), ',', ' ');
    // Both sides of an alternative count as declared.
    std::replace (names.begin(), names.end(), '|', ' ');
    std::istringstream words (names);
    for (std::string word; words >> word;)
        declared.insert (word);

    // Fails in both directions: for a library whose package is not declared, and for a declared
    // package that no binary loads.
    EXPECT_EQ (declared, loaded) << "Depends: " << depends;
}

TEST_P (DebianPackage, controlFieldsNameThisRelease)
{
    std::map<std::string, std::string> fields;
    // Lines starting with a space continue the field above, as in a long description, and may
    // contain ": " themselves. The colon is found first, so front() is not called on an empty
    // line.
    for (const auto& line : linesOf (runProcess ({ OSTREL_DPKG_DEB, "--field", packageFile() }).output))
        if (const auto at = line.find (": "); at != std::string::npos && line.front() != ' ')
            fields[line.substr (0, at)] = line.substr (at + 2);

    EXPECT_EQ (fields["Package"], packageName);
    EXPECT_EQ (fields["Version"], version);
    EXPECT_EQ (fields["Architecture"], flavour().architecture);
    EXPECT_EQ (fields["Maintainer"].rfind (vendor + " <", 0), 0u) << fields["Maintainer"];
    EXPECT_EQ (fields["Section"], "sound");

    // Installed-Size is in KiB: at least what the files take, and no more
    // than a 4 KiB block per file and folder over that.
    std::uintmax_t bytes = 0;
    const auto entries = entriesUnder (rootPath());
    for (const auto& path : entries)
        if (path.back() != '/')
            bytes += fs::file_size (rootPath() / path);
    // A missing field yields an empty string, on which stod throws, and that fails the test.
    const auto installedSize = std::stod (fields["Installed-Size"]);
    EXPECT_GE (installedSize, double (bytes) / 1024.0);
    // Folders count in entries too. With 100 KiB of files in 10 entries, the allowed range is 100
    // to 140.
    EXPECT_LE (installedSize, double (bytes) / 1024.0 + 4.0 * double (entries.size()));
}

TEST_P (DebianPackage, carriesNoPathOfTheBuildMachine)
{
    EXPECT_EQ (buildMachinePathsIn (rootPath()), std::vector<std::string>{});

    // The search itself finds such a path, plain and compressed.
    TemporaryFolder control ("path-control");
    std::ofstream (control / "plain") << "staged in /tmp/ostrel-package-abc123/deb";
    const auto packed = runProcess (
        { "/bin/sh", "-c", "echo /tmp/ostrel-package-def456 | gzip > '" + (control / "packed.gz").string() + "'" });
    ASSERT_EQ (packed.exitCode, 0) << packed.errors;
    // One hit for each of the two files. Without this control, a search that finds nothing at all
    // would pass the check above.
    EXPECT_EQ (buildMachinePathsIn (control.path()).size(), 2u);
}

//==============================================================================
TEST_P (DebianPackage, ostrelRenderLoadsThePackagedVst3AndSoundsAsTheBuild)
{
    const auto render = installed ("usr/bin/ostrel-render").string();
    const auto bundle = installed ("usr/lib/vst3/" + product + ".vst3").string();

    // Named with --plugin.
    const auto info = runProcess (program ({ render, "--plugin", bundle, "--info" }));
    ASSERT_EQ (info.exitCode, 0) << info.errors;
    EXPECT_NE (info.output.find ("Name:     " + product), std::string::npos) << info.output;
    EXPECT_NE (info.output.find ("Version:  " + version), std::string::npos) << info.output;
    // Without it, the installed ostrel-render finds the plug-in installed beside it.
    const auto byDefault = runProcess (program ({ render, "--info" }));
    ASSERT_EQ (byDefault.exitCode, 0) << byDefault.errors;
    EXPECT_NE (byDefault.output.find ("Plug-in:  " + rootPath().string() + "/usr/lib/vst3/" + product + ".vst3\n"),
               std::string::npos)
        << byDefault.output;

    expectPackagedRenderSoundsAsTheBuild (bundle);
}

TEST_P (DebianPackage, ostrelRenderLoadsThePackagedClapAndSoundsAsTheBuildsVst3)
{
    const auto clap = installed ("usr/lib/clap/" + product + ".clap").string();
    const auto info =
        runProcess (program ({ installed ("usr/bin/ostrel-render").string(), "--plugin", clap, "--info" }));
    ASSERT_EQ (info.exitCode, 0) << info.errors;
    EXPECT_NE (info.output.find ("Plug-in:  " + clap + "\n"), std::string::npos) << info.output;

    expectPackagedRenderSoundsAsTheBuild (clap);
}

TEST_P (DebianPackage, lilvListsTheLv2PluginWithItsPresets)
{
    // Only the unpacked package on lilv's search path.
    setenv ("LV2_PATH", installed ("usr/lib/lv2").c_str(), 1);
    const auto list = runProcess ({ OSTREL_LV2LS });
    const auto info = runProcess ({ OSTREL_LV2INFO, OSTREL_LV2_URI });
    // Unset right after the two runs and before the first assertion, which may leave the test
    // early.
    unsetenv ("LV2_PATH");

    ASSERT_EQ (list.exitCode, 0) << list.errors;
    EXPECT_EQ (linesOf (list.output), std::vector<std::string>{ OSTREL_LV2_URI });

    ASSERT_EQ (info.exitCode, 0) << info.errors;
    const auto lines = linesOf (info.output);
    std::map<std::string, std::string> facts;
    std::vector<std::string> presets;
    bool inPresets = false;
    for (const auto& line : lines)
    {
        std::istringstream words (line);
        std::string first;
        words >> first;
        // The heading opens the list of presets. Lines without a colon belong to it, and a blank
        // line or one with a colon ends it, so a preset's name must not contain a colon.
        if (first == "Presets:")
            inPresets = true;
        else if (inPresets && line.find (':') == std::string::npos && ! first.empty())
            presets.push_back (line.substr (line.find_first_not_of (" \t")));
        else
            inPresets = false;
        const auto at = line.find (':');
        // Stays npos when there is no colon or nothing but spaces after it; such a line states no
        // fact.
        const auto value = at == std::string::npos ? at : line.find_first_not_of (' ', at + 1);
        // Takes lines indented by exactly one tab. Those with two belong to nested entries such as
        // ports, whose own "Name" would overwrite the plug-in's. For "\tName:  X" the colon is at
        // 5, so the key is the 4 characters from 1.
        if (value != std::string::npos && line.front() == '\t' && line[1] != '\t')
            facts[line.substr (1, at - 1)] = line.substr (value);
    }
    EXPECT_EQ (facts["Name"], product);
    EXPECT_EQ (facts["Author"], vendor);
    // The program "Default" and the factory bank.
    std::set<std::string> expected{ "Default" };
    for (const auto& file : factoryPresetFiles())
        expected.insert (file.substr (0, file.size() - std::string (".vstpreset").size()));
    // Compared as sets, because the order in which lilv lists the presets does not matter.
    EXPECT_EQ (std::set<std::string> (presets.begin(), presets.end()), expected) << info.output;
    EXPECT_NE (facts["Binary"].find ("file://" + installed ("usr/lib/lv2").string()), std::string::npos)
        << facts["Binary"];
}

TEST_P (DebianPackage, clapModuleIsAPlugInForItsProcessor)
{
    EXPECT_EQ (clapModuleFindings (installed ("usr/lib/clap/" + product + ".clap"), flavour().elfMachine),
               std::vector<std::string>{});
}

//==============================================================================
// A top-level window with the given title that is mapped on the display.
struct ShownWindow
{
    // Stays false in the default value, which is how findShownWindow reports that nothing matched.
    bool found = false;
    int width = 0, height = 0;
};

// Searches depth first from the given window and stops at the first match. The title may sit at
// any depth, since a window can be placed inside others. A window with the right title that is not
// viewable yet does not count, and its children are still searched.
ShownWindow findShownWindow (Display* display, Window window, const std::string& title)
{
    // The name as it is stored (the framework stores UTF-8, which XFetchName
    // does not return).
    XWindowAttributes attributes{};
    XTextProperty name{};
    if (XGetWMName (display, window, &name) != 0 && name.value != nullptr)
    {
        // Built with the stored length, and compared before XFree releases the memory it reads.
        const bool matches = title == std::string (reinterpret_cast<const char*> (name.value), name.nitems);
        XFree (name.value);
        if (matches && XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
            return { true, attributes.width, attributes.height };
    }

    Window rootWindow = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    ShownWindow shown;
    // Xlib allocates the list of children and the caller has to free it; the pointer is null for a
    // window without children.
    if (XQueryTree (display, window, &rootWindow, &parent, &children, &count) != 0)
    {
        for (unsigned i = 0; i < count && ! shown.found; ++i)
            shown = findShownWindow (display, children[i], title);
        if (children != nullptr)
            XFree (children);
    }
    return shown;
}

TEST_P (DebianPackage, standaloneApplicationStartsAndShowsItsWindow)
{
    if (! native())
        GTEST_SKIP() << "the application's window is shown by the build machine's package only";

    // Declared before the application starts, so the display outlives it and is taken down when
    // the test ends.
    VirtualDisplay screen;
    ASSERT_FALSE (screen.name.empty()) << "Xvfb did not start";
    TemporaryFolder home ("standalone-home");

    // Its own display and home; the update check stays on loopback.
    std::vector<std::string> variables{ "DISPLAY=" + screen.name, "HOME=" + home.path().string(),
                                        "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                        "TESSEL_UPDATE_URL=http://127.0.0.1:9/versions.json", "PATH=/usr/bin:/bin" };
    // Holds pointers into the strings of variables, so that vector must not change until the
    // spawn. posix_spawn finds the end of the list by the null pointer added last.
    std::vector<char*> environment;
    for (auto& variable : variables)
        environment.push_back (variable.data());
    environment.push_back (nullptr);
    const auto program = installed ("usr/bin/" + packageName).string();
    // posix_spawn's type asks for non-const strings but does not write to them. The local program
    // hides the fixture's method of that name.
    char* argv[] = { const_cast<char*> (program.c_str()), nullptr };
    pid_t pid = 0;
    // The child gets only the variables listed above and nothing of the test's own environment. A
    // failure comes back as an error number, not through errno.
    ASSERT_EQ (posix_spawn (&pid, program.c_str(), nullptr, nullptr, argv, environment.data()), 0);

    Display* display = nullptr;
    // Up to 100 tries, 100 ms apart: about 10 seconds for the display to accept a connection.
    for (int attempt = 0; attempt < 100 && display == nullptr; ++attempt)
        if ((display = XOpenDisplay (screen.name.c_str())) == nullptr)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
    ASSERT_NE (display, nullptr);

    // Up to a minute on a loaded machine; it is usually there in a second.
    ShownWindow shown;
    bool exited = false;
    for (int attempt = 0; attempt < 600 && ! shown.found && ! exited; ++attempt)
    {
        shown = findShownWindow (display, DefaultRootWindow (display), product);
        // With WNOHANG the call returns 0 while the application runs and its pid once it has
        // ended. That also reaps it, so the code below must not signal or wait for this pid again.
        exited = waitpid (pid, nullptr, WNOHANG) == pid;
        if (! shown.found)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    XCloseDisplay (display);
    if (! exited)
    {
        kill (pid, SIGTERM);
        // Waits for the end, so that the application is gone before its home folder and display
        // are removed.
        waitpid (pid, nullptr, 0);
    }

    EXPECT_FALSE (exited) << "the application ended before showing its window";
    ASSERT_TRUE (shown.found) << "no window titled " << product;
    // The editor, 996 x 570, inside the application's window.
    EXPECT_GE (shown.width, 996);
    EXPECT_GE (shown.height, 570);
}
// Names each instance after its architecture, so a failure reads "/arm64" instead of a bare index.
INSTANTIATE_TEST_SUITE_P (Architectures, DebianPackage, ::testing::ValuesIn (flavours),
                          [] (const auto& info) { return info.param.architecture; });
} // namespace
