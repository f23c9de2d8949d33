/*
 * Works out what a released artefact should hold and reads what it does hold, so that tests can
 * compare the two. Folder trees become sets of relative paths, and the Linux build's presets are
 * merged into the Windows build's own entries to give the shipped bundle. Checks on finished files
 * return their findings as text, an empty list meaning none. Helpers that prepare something record
 * a failed expectation instead and still return, so a caller has to cope with an empty result.
 */
#include "ReleaseFiles.h"

#include "TestMaterial.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace release
{
std::string stem ()
{
    std::string joined;
    for (char c : product)
        if (c != ' ')
            joined.push_back (c);
    return joined + "-" + version;
}

fs::path artefact (const std::string& name)
{
    return fs::path (OSTREL_DIST_DIR) / name;
}

TemporaryFolder::TemporaryFolder (const std::string& purpose)
{
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string. When it
    // fails, folder stays empty and the destructor removes nothing.
    auto pattern = "/tmp/ostrel-" + purpose + "-XXXXXX";
    if (mkdtemp (pattern.data()) != nullptr)
        folder = pattern;
    EXPECT_FALSE (folder.empty()) << "cannot make a temporary folder for " << purpose;
}

TemporaryFolder::~TemporaryFolder()
{
    // With an error code, remove_all reports a failed removal there instead of throwing a
    // filesystem_error out of the destructor.
    std::error_code ignored;
    if (! folder.empty())
        fs::remove_all (folder, ignored);
}

std::string readFile (const fs::path& path)
{
    // Binary mode keeps every byte for exact comparisons. A file that cannot be opened reads as an
    // empty string, just like an empty file.
    std::ifstream file (path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string releasedManual ()
{
    const auto manual = readFile (OSTREL_MANUAL);
    // An empty text would equal a file that is missing from the artefact.
    EXPECT_FALSE (manual.empty()) << "cannot read the manual " << OSTREL_MANUAL;
    return manual;
}

std::vector<std::string> linesOf (const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in (text);
    for (std::string line; std::getline (in, line);)
    {
        if (! line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back (line);
    }
    return lines;
}

// Depth rises before the test and falls after it, so both brackets are dropped with their content,
// nested ones included: "a (b (c)) d" becomes "a  d", with both outer spaces kept. A stray ')' at
// depth 0 stays; an unclosed '(' drops the rest.
std::string withoutParentheses (const std::string& text)
{
    std::string result;
    int depth = 0;
    for (char c : text)
    {
        depth += c == '(' ? 1 : 0;
        if (depth == 0)
            result.push_back (c);
        depth -= c == ')' && depth > 0 ? 1 : 0;
    }
    return result;
}

std::set<std::string> entriesUnder (const fs::path& folder)
{
    std::set<std::string> entries;
    // A missing folder makes the iterator throw, so it cannot pass for an empty one.
    for (const auto& entry : fs::recursive_directory_iterator (folder))
        entries.insert (fs::relative (entry.path(), folder).generic_string() + (entry.is_directory() ? "/" : ""));
    return entries;
}

std::set<std::string> factoryPresetFiles ()
{
    return entriesUnder (fs::path (OSTREL_LINUX_VST3) / "Contents" / "Resources" / "Presets");
}

std::set<std::string> shippedWindowsBundleEntries ()
{
    auto entries = entriesUnder (OSTREL_WINDOWS_VST3);
    // entriesUnder lists folders as entries of their own, so the preset files alone would not make
    // the sets equal.
    entries.insert ({ "Contents/Resources/", "Contents/Resources/Presets/" });
    for (const auto& preset : factoryPresetFiles())
        entries.insert ("Contents/Resources/Presets/" + preset);
    return entries;
}

std::vector<std::string> buildMachinePathsIn (const fs::path& folder)
{
    const std::vector<std::string> paths{ OSTREL_SOURCE_DIR, OSTREL_LINUX_BUILD_DIR, OSTREL_WINDOWS_BUILD_DIR,
                                          "/tmp/ostrel-package-" };
    std::vector<std::string> findings;

    for (const auto& entry : fs::recursive_directory_iterator (folder))
    {
        if (! entry.is_regular_file())
            continue;

        // A path inside a compressed file would not show in its raw bytes.
        const auto content = entry.path().extension() == ".gz"
                                 ? runProcess ({ "/bin/gzip", "-dc", entry.path().string() }).output
                                 : readFile (entry.path());

        for (const auto& path : paths)
            if (content.find (path) != std::string::npos)
                findings.push_back (fs::relative (entry.path(), folder).string() + ": " + path);
    }

    return findings;
}

std::vector<std::string> clapModuleFindings (const fs::path& module, const std::string& machine)
{
    if (! fs::is_regular_file (module))
        return { "no file " + module.string() };
    std::vector<std::string> findings;

    std::string header = runProcess ({ OSTREL_READELF, "--file-header", module.string() }).output, read;
    for (const auto& line : linesOf (header))
        if (const auto at = line.find ("Machine:"); at != std::string::npos)
            read = line.substr (line.find_first_not_of (' ', at + 8));
    if (read != machine)
        findings.push_back ("built for " + (read.empty() ? "no machine" : read) + ", not " + machine);
    // The whole phrase is needed, as readelf can also print DYN for a position-independent
    // executable.
    if (header.find ("DYN (Shared object file)") == std::string::npos)
        findings.push_back ("not a shared object");

    // "423: 0000000000554fc8    40 OBJECT  GLOBAL DEFAULT   19 clap_entry"
    std::set<std::string> defined;
    for (const auto& line : linesOf (runProcess ({ OSTREL_READELF, "--dyn-syms", "--wide", module.string() }).output))
    {
        std::istringstream words (line);
        std::string number, value, size, type, bind, visibility, section, name;
        // Titles and the nameless first symbol have too few words, and the column heading fails on
        // its bind word. UND marks symbols the module imports.
        if (words >> number >> value >> size >> type >> bind >> visibility >> section >> name && section != "UND" &&
            (bind == "GLOBAL" || bind == "WEAK"))
            defined.insert (name);
    }
    if (defined != std::set<std::string>{ "clap_entry" })
        findings.push_back ("exports " + std::to_string (defined.size()) + " names, not clap_entry alone");

    if (machine == x86_64Machine)
    {
        const auto scan = runProcess (
            { OSTREL_PYTHON, OSTREL_QTRACTOR_SCAN_SCRIPT, OSTREL_QTRACTOR_PLUGIN_SCAN, module.string(), product });
        if (scan.exitCode != 0)
            findings.push_back ("qtractor: " + scan.output + scan.errors);
    }
    return findings;
}

std::vector<std::string> withRenderSettings (std::vector<std::string> command)
{
    // Every render to be compared must pass through here, or differing settings would show up as
    // differing samples.
    for (const auto* setting :
         { "--float", "--block-size", "480", "--set", "rate=1.2", "--set", "bloomon=on", "--set", "amtlow=0.4" })
        command.push_back (setting);
    return command;
}

FloatWav renderedByTheBuild (const fs::path& folder, const std::string& input)
{
    const auto output = (folder / "built.wav").string();
    const auto render =
        runProcess (withRenderSettings ({ OSTREL_LINUX_RENDER, "--plugin", OSTREL_LINUX_VST3, input, "-o", output }));
    EXPECT_EQ (render.exitCode, 0) << render.errors;
    return render.exitCode == 0 ? readFloatWav (output) : FloatWav{};
}

std::string writeTestMaterial (const fs::path& folder)
{
    const auto path = (folder / "input.wav").string();
    EXPECT_TRUE (writeFloatWav (path, twoSecondsOfTestMaterial()));
    return path;
}
} // namespace release
