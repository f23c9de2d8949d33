#pragma once

#include "Processes.h"
#include "WavFiles.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

// What the release tests share: the release under test, the identity it must
// carry, temporary folders, and looking into files.
namespace release
{
namespace fs = std::filesystem;

inline const std::string version = OSTREL_VERSION;
inline const std::string product = OSTREL_PRODUCT; // "Ostrel Veruri"
inline const std::string vendor = OSTREL_VENDOR;

// "OstrelVeruri-0.5.2", the start of every artefact's name.
std::string stem ();

// An artefact of the release under test.
fs::path artefact (const std::string& name);

// A folder of its own under /tmp, removed with the object.
class TemporaryFolder
{
public:
    explicit TemporaryFolder (const std::string& purpose);
    ~TemporaryFolder();
    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    const fs::path& path () const { return folder; }
    fs::path operator/ (const std::string& name) const { return folder / name; }

private:
    fs::path folder;
};

std::string readFile (const fs::path& path);

// The user manual the release was made with, which every artefact carries
// byte for byte; the test fails when it cannot be read.
std::string releasedManual ();

// The lines of a text, without their line ends ("\n" or "\r\n").
std::vector<std::string> linesOf (const std::string& text);

// The text with every "(...)" taken out.
std::string withoutParentheses (const std::string& text);

// Every file and folder under a folder, as relative paths with '/';
// folders end in '/'.
std::set<std::string> entriesUnder (const fs::path& folder);

// The factory presets' file names, as the Linux build wrote them into its bundle.
std::set<std::string> factoryPresetFiles ();

// The Windows build's bundle as the release ships it: with the factory
// presets in its Resources (made by the Linux build, the same on every platform).
std::set<std::string> shippedWindowsBundleEntries ();

// Where the files under a folder (gzip-compressed ones read uncompressed)
// carry a path of the machine the release was built on: the source folder,
// the build folders, the packaging script's staging folders. One
// "file: path" per finding.
std::vector<std::string> buildMachinePathsIn (const fs::path& folder);

// The processors as readelf names them; the release is tested on the first.
inline const std::string x86_64Machine = "Advanced Micro Devices X86-64";
inline const std::string aarch64Machine = "AArch64";

// What is wrong with a packaged CLAP module: it must be an ELF shared object
// for the machine named, defining exactly clap_entry, and on x86-64 qtractor's
// plug-in scanner (a CLAP host of Debian's, through tests/clap/qtractor_scan.py)
// must list it as ours, stereo in and out. Empty when nothing is.
std::vector<std::string> clapModuleFindings (const fs::path& module, const std::string& machine);

// An ostrel-render command with the plug-in settings of the renders compared
// across builds added: every band and Bloom busy, a block size a host might use.
std::vector<std::string> withRenderSettings (std::vector<std::string> command);

// The input rendered the same way by the Linux build's ostrel-render and
// module into the folder (as built.wav); empty, and the test failed, when it could not.
FloatWav renderedByTheBuild (const fs::path& folder, const std::string& input);

// The test material written as a float WAV file into the folder; its path.
std::string writeTestMaterial (const fs::path& folder);
} // namespace release
