#pragma once

#include "processor/Parameters.h"

#include <array>
#include <string>
#include <vector>

// The factory bank as its table (assets/presets/factory-bank.txt) declares
// it: the one place its presets' names, categories and values are written.
struct FactoryPreset
{
    std::string name;
    std::string category;
    std::array<float, parameterTable.size()> values{}; // plain units, in parameterTable order
};

struct FactoryBank
{
    std::vector<FactoryPreset> presets; // in the table's order
    std::string error;                  // one line naming the table's line, empty when it is sound
};

// A header row "name | category | <every parameter id once, any order>",
// then one row per preset; '#' starts a comment, blank lines are skipped.
FactoryBank parseFactoryBank (const std::string& text);
FactoryBank readFactoryBank (const std::string& path);

// The file a preset is stored in: its name, with the characters no file
// name may hold replaced by '_', and ".vstpreset".
std::string presetFileName (const std::string& presetName);

// The bank built into the plug-in, parsed once; its presets in the order the
// preset menus list them: by category, then by name.
const FactoryBank& builtInFactoryBank ();
