// The archives for installing by hand, the checksums, the release feed, and
// the release made a second time from the same builds.
#include "ReleaseFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace
{
using namespace release;

// One row drives one pass of the archive test: the suffix and extension give the file to open, and
// the remaining fields say how to unpack it and what to compare it with.
struct Archive
{
    std::string suffix;    // after the stem: "-linux-x86_64"
    std::string extension; // ".tar.gz"
    // Only builds the command line; the test hands it to runProcess and checks the exit code.
    std::vector<std::string> (*unpack) (const std::string& archive, const std::string& folder);
    // Also chooses the branch of the test: true compares with the Windows build, false with the
    // Linux build in the three fields below, which the Windows row leaves empty.
    bool crlf;                       // a README for Notepad
    const char* artefacts;           // the Linux build's VST3 bundle it holds; none for Windows
    std::vector<std::string> render; // that build's ostrel-render, under the emulator it needs here
    std::string elfMachine;          // the Linux build's processor as readelf names it
};

std::vector<std::string> untar (const std::string& archive, const std::string& folder)
{
    return { "/bin/tar", "-xzf", archive, "-C", folder };
}

std::vector<std::string> unzip (const std::string& archive, const std::string& folder)
{
    return { OSTREL_UNZIP, "-q", archive, "-d", folder };
}

const Archive archives[] = {
    { "-linux-x86_64", ".tar.gz", untar, false, OSTREL_LINUX_VST3, { OSTREL_LINUX_RENDER }, x86_64Machine },
    { "-linux-aarch64",
      ".tar.gz",
      untar,
      false,
      OSTREL_ARM64_VST3,
      { OSTREL_QEMU_AARCH64, "-cpu", "cortex-a72", OSTREL_ARM64_RENDER },
      aarch64Machine },
    { "-win64", ".zip", unzip, true, nullptr, {}, {} },
};

// What a README says the folder holds: the names it quotes, and the licence
// files of its "Licences: A (...), B, C." line.
std::set<std::string> namedIn (const std::string& readme)
{
    std::set<std::string> names;
    // Quotes are taken in pairs: in `"a" and "b"` open is 0 and close 2, which gives a. The search
    // then resumes at 3, past the closing quote, and finds the next opening one at 8. A quote
    // without a partner ends the loop.
    for (auto open = readme.find ('"'); open != std::string::npos; open = readme.find ('"', open + 1))
    {
        const auto close = readme.find ('"', open + 1);
        if (close == std::string::npos)
            break;
        names.insert (readme.substr (open + 1, close - open - 1));
        open = close;
    }

    for (const auto& line : linesOf (readme))
        if (line.rfind ("Licences: ", 0) == 0)
        {
            // Remarks in parentheses go before the split, so that a comma inside one cannot cut a
            // name in two.
            const auto list = withoutParentheses (line.substr (10));
            for (std::size_t start = 0; start < list.size();)
            {
                auto end = list.find (", ", start);
                // With "LICENSE , OFL.txt." the first ", " is at 8, so the name is "LICENSE " and
                // the next start is 10. No separator follows, so the rest, "OFL.txt.", is the last
                // name.
                auto name = list.substr (start, end == std::string::npos ? std::string::npos : end - start);
                // Trims the space a removed remark leaves and the full stop that ends the line;
                // the dot inside "OFL.txt" stays.
                while (! name.empty() && (name.back() == '.' || name.back() == ' '))
                    name.pop_back();
                names.insert (name);
                // The last name needs its own case: npos + 2 would wrap round to 1 and the loop
                // would read the list again.
                start = end == std::string::npos ? list.size() : end + 2;
            }
        }

    return names;
}

TEST (Archives, holdExactlyWhatTheirReadmeSaysAsBuilt)
{
    const fs::path source = OSTREL_SOURCE_DIR;

    for (const auto& archive : archives)
    {
        // Two levels up from the VST3 bundle is the folder that holds both "VST3" and "LV2". The
        // null test comes first because a path cannot be made from a null pointer.
        const auto linuxArtefacts =
            archive.artefacts == nullptr ? fs::path() : fs::path (archive.artefacts).parent_path().parent_path();
        SCOPED_TRACE (archive.suffix + archive.extension);
        TemporaryFolder folder ("archive");
        const auto unpacked = runProcess (
            archive.unpack (artefact (stem() + archive.suffix + archive.extension).string(), folder.path().string()));
        // A failed ASSERT leaves the whole test, so the archives after this one are not looked at.
        ASSERT_EQ (unpacked.exitCode, 0) << unpacked.errors;

        // One folder named like the archive, so unpacking never scatters files.
        const auto top = stem() + archive.suffix;
        // The trailing slash marks a folder, so a plain file of that name does not count.
        ASSERT_EQ (entriesUnder (folder.path()).count (top + "/"), 1u);
        const auto inside = folder / top;
        std::set<std::string> topLevel;
        for (const auto& entry : fs::directory_iterator (folder.path()))
            topLevel.insert (entry.path().filename().string());
        EXPECT_EQ (topLevel, std::set<std::string>{ top });

        const auto readme = readFile (inside / "README.txt");
        // An empty text would pass the line-end check below, with 0 equal to 0.
        ASSERT_FALSE (readme.empty());
        EXPECT_EQ (readme.rfind (product + " " + version + " for ", 0), 0u) << readme.substr (0, 60);
        const auto lineEnds = std::count (readme.begin(), readme.end(), '\n');
        // With CRLF line ends there are as many carriage returns as line feeds; otherwise there
        // must be none.
        EXPECT_EQ (std::count (readme.begin(), readme.end(), '\r'), archive.crlf ? lineEnds : 0);

        auto named = namedIn (readme);
        named.insert ("README.txt");
        std::set<std::string> held;
        for (const auto& entry : fs::directory_iterator (inside))
            held.insert (entry.path().filename().string());
        // Equal sets fail both ways: for a file the README does not name, and for a name with no
        // file behind it.
        EXPECT_EQ (held, named);

        EXPECT_EQ (readFile (inside / "LICENSE"), readFile (source / "LICENSE"));
        EXPECT_EQ (readFile (inside / "THIRD-PARTY-NOTICES"), readFile (source / "THIRD-PARTY-NOTICES"));
        EXPECT_EQ (readFile (inside / "OFL.txt"), readFile (source / "assets" / "fonts" / "OFL.txt"));
        // Compared inside EXPECT_TRUE so that a difference prints this message and not two whole
        // manuals.
        EXPECT_TRUE (readFile (inside / (product + " Manual.html")) == releasedManual())
            << "the manual in the archive differs from " << OSTREL_MANUAL;
        EXPECT_EQ (buildMachinePathsIn (inside), std::vector<std::string>{});

        // Every plug-in folder holds what the build made, file for file.
        const auto vst3 = product + ".vst3";
        EXPECT_EQ (entriesUnder (inside / vst3),
                   archive.crlf ? shippedWindowsBundleEntries() : entriesUnder (linuxArtefacts / "VST3" / vst3));
        EXPECT_EQ (entriesUnder (inside / "Presets"), factoryPresetFiles());
        // Keeps the comparison above from passing on two empty sets.
        EXPECT_GE (factoryPresetFiles().size(), 12u);
        const auto clap = inside / (product + ".clap");
        if (archive.crlf)
        {
            // The module the Windows tests ran, as it was built.
            const auto built = readFile (OSTREL_WINDOWS_CLAP);
            // Without this, two files that both read as empty would compare equal.
            EXPECT_FALSE (built.empty()) << "cannot read " << OSTREL_WINDOWS_CLAP;
            EXPECT_TRUE (readFile (clap) == built) << "the CLAP differs from the one built";
        }
        else
        {
            EXPECT_EQ (entriesUnder (inside / (product + ".lv2")),
                       entriesUnder (linuxArtefacts / "LV2" / (product + ".lv2")));
            const auto perms = fs::status (inside / product).permissions();
            EXPECT_NE (perms & fs::perms::owner_exec, fs::perms::none) << "the standalone application cannot run";

            // Copied where its README says, a host loads each plug-in: the
            // build's ostrel-render of the same architecture.
            for (const auto& plugin : { inside / vst3, clap })
            {
                // A fresh copy for each plug-in, or the second run would also carry the first
                // one's arguments.
                auto command = archive.render;
                for (const auto& argument : { std::string ("--plugin"), plugin.string(), std::string ("--info") })
                    command.push_back (argument);
                const auto info = runProcess (command);
                EXPECT_EQ (info.exitCode, 0) << plugin << ": " << info.errors;
            }

            EXPECT_EQ (clapModuleFindings (clap, archive.elfMachine), std::vector<std::string>{});
        }
    }
}

//==============================================================================
std::set<std::string> releaseFiles (const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator (folder))
        names.insert (entry.path().filename().string());
    return names;
}

TEST (Checksums, coverEveryArtefactAndVerify)
{
    const auto dist = artefact ("");
    std::set<std::string> listed;
    // A line shorter than 66 characters makes substr throw, which fails the test.
    for (const auto& line : linesOf (readFile (dist / "SHA256SUMS")))
        listed.insert (line.substr (66)); // 64 hex digits, two spaces

    auto artefacts = releaseFiles (dist);
    // The list cannot hold its own checksum, so it is left out of the comparison.
    artefacts.erase ("SHA256SUMS");
    EXPECT_EQ (listed, artefacts);
    // Catches an artefact missing from both the folder and the list, which the equality above
    // would accept.
    EXPECT_EQ (artefacts.size(), 7u);

    // The listed names are relative, so sha256sum has to run inside the folder.
    const auto check = runProcess (
        { "/usr/bin/env", "-C", dist.string(), "sha256sum", "--check", "--strict", "--quiet", "SHA256SUMS" });
    EXPECT_EQ (check.exitCode, 0) << check.output << check.errors;

    // A changed byte fails the check.
    TemporaryFolder copy ("checksums");
    fs::copy_file (dist / "SHA256SUMS", copy / "SHA256SUMS");
    // The temporary stream closes at the end of this statement, so the added space is on disk
    // before sha256sum reads the file. The other artefacts are not copied, hence --ignore-missing
    // below.
    std::ofstream (copy / "versions.json", std::ios::binary) << readFile (dist / "versions.json") << " ";
    const auto tampered = runProcess ({ "/usr/bin/env", "-C", copy.path().string(), "sha256sum", "--check",
                                        "--ignore-missing", "--quiet", "SHA256SUMS" });
    EXPECT_NE (tampered.exitCode, 0);
}

TEST (ReleaseFeed, isTheFeedTheBuildAnnounces)
{
    // The build's feed is the one the update check's own tests read as
    // announcing this version as current.
    const auto feed = readFile (artefact ("versions.json"));
    EXPECT_EQ (feed, readFile (fs::path (OSTREL_LINUX_BUILD_DIR) / "release" / "versions.json"));
    EXPECT_NE (feed.find ("\"" + product + "\": \"" + version + "\""), std::string::npos) << feed;
}

//==============================================================================
TEST (Release, madeAgainFromTheSameBuildsIsTheSameByteForByte)
{
    TemporaryFolder again ("dist-again");
    // The packaging script is given its settings through the environment, so they are set before
    // it runs.
    setenv ("OSTREL_PACKAGE_SKIP_BUILD", "1", 1);
    setenv ("OSTREL_BUILD_DIR", OSTREL_LINUX_BUILD_DIR, 1);
    setenv ("OSTREL_WINDOWS_BUILD_DIR", OSTREL_WINDOWS_BUILD_DIR, 1);
    setenv ("OSTREL_ARM64_BUILD_DIR", OSTREL_ARM64_BUILD_DIR, 1);
    setenv ("OSTREL_MANUAL", OSTREL_MANUAL, 1);
    setenv ("OSTREL_DIST_DIR", again.path().c_str(), 1);
    const auto package = runProcess ({ OSTREL_PACKAGE_SCRIPT });
    // Cleared before the ASSERT, so that a failed run does not leave it set; the other variables
    // stay set for the rest of the process.
    unsetenv ("OSTREL_DIST_DIR");
    ASSERT_EQ (package.exitCode, 0) << package.errors;

    EXPECT_EQ (releaseFiles (again.path()), releaseFiles (artefact ("")));
    // Equal checksum lists stand for equal bytes, as the list has a digest for each artefact.
    EXPECT_EQ (readFile (again / "SHA256SUMS"), readFile (artefact ("SHA256SUMS")));
}
} // namespace
