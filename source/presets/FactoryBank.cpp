/*
 * Turns the text of a preset table into a bank, or into an error with no presets. The first line
 * left after comments and blanks are removed is the header, which fixes the column of each
 * parameter; later lines are read through that mapping, so values land in parameterTable order
 * whatever the column order. The first fault ends the parse.
 */
#include "FactoryBank.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace
{
std::string trimmed (const std::string& text)
{
    // Text with nothing but blanks gives npos, tested before substr. The carriage return is in the
    // set so that a table with Windows line ends reads the same.
    const auto first = text.find_first_not_of (" \t\r");
    const auto last = text.find_last_not_of (" \t\r");
    return first == std::string::npos ? std::string() : text.substr (first, last - first + 1);
}

std::vector<std::string> cellsOf (const std::string& line)
{
    std::vector<std::string> cells;
    std::istringstream in (line);
    // getline gives no cell after a final '|': "a|b|" makes two cells, while "a||b" makes three
    // with the middle one empty.
    for (std::string cell; std::getline (in, cell, '|');)
        cells.push_back (trimmed (cell));
    return cells;
}

bool parsePlain (const std::string& text, float& value)
{
    char* end = nullptr;
    const auto number = std::strtod (text.c_str(), &end);
    // strtod stops at the first character it cannot use, so the whole cell was a number only if it
    // stopped at the end: "0.5 Hz" is refused. The finite test turns away "inf", "nan" and
    // overflow such as "1e999".
    if (text.empty() || end != text.c_str() + text.size() || ! std::isfinite (number))
        return false;
    value = static_cast<float> (number);
    return true;
}
} // namespace

FactoryBank parseFactoryBank (const std::string& text)
{
    FactoryBank bank;
    std::istringstream lines (text);
    std::vector<int> columnOfParameter (parameterTable.size(), -1);
    bool haveHeader = false;
    std::set<std::string> names;
    int lineNumber = 0;

    // Drops the presets read so far, so a bank with an error is always empty. The line number
    // counts comments and blank lines too, to match what an editor shows.
    auto fail = [&] (const std::string& message)
    {
        bank.presets.clear();
        bank.error = "line " + std::to_string (lineNumber) + ": " + message;
        return bank;
    };

    for (std::string line; std::getline (lines, line);)
    {
        ++lineNumber;
        line = trimmed (line.substr (0, line.find ('#')));
        if (line.empty())
            continue;
        const auto cells = cellsOf (line);

        if (! haveHeader)
        {
            if (cells.size() != parameterTable.size() + 2 || cells[0] != "name" || cells[1] != "category")
                return fail ("the header must name 'name', 'category' and each of the " +
                             std::to_string (parameterTable.size()) + " parameters once");
            for (size_t column = 2; column < cells.size(); ++column)
            {
                size_t index = 0;
                while (index < parameterTable.size() && cells[column] != parameterTable[index].id)
                    ++index;
                if (index == parameterTable.size())
                    return fail ("unknown parameter '" + cells[column] + "' in the header");
                // With the cell count already matched, no unknown names and no repeats, every
                // parameter must end up with a column, so the lookup for preset rows never meets
                // the initial -1.
                if (columnOfParameter[index] >= 0)
                    return fail ("parameter '" + cells[column] + "' named twice in the header");
                columnOfParameter[index] = static_cast<int> (column);
            }
            haveHeader = true;
            continue;
        }

        if (cells.size() != parameterTable.size() + 2)
            return fail ("expected " + std::to_string (parameterTable.size() + 2) + " cells, found " +
                         std::to_string (cells.size()));

        FactoryPreset preset;
        preset.name = cells[0];
        preset.category = cells[1];
        if (preset.name.empty() || preset.category.empty())
            return fail ("a preset needs a name and a category");
        // insert() reports false when the name is already in the set; names differing only in case
        // count as different.
        if (! names.insert (preset.name).second)
            return fail ("a second preset named '" + preset.name + "'");

        for (size_t index = 0; index < parameterTable.size(); ++index)
        {
            const auto& info = parameterTable[index];
            const auto& cell = cells[static_cast<size_t> (columnOfParameter[index])];
            float value = 0.0f;
            if (! parsePlain (cell, value))
                return fail (std::string (info.id) + " of '" + preset.name + "' is not a number: '" + cell + "'");
            // A toggle must be exactly 0 or 1, so 0.5 is refused.
            if (value < info.minimum || value > info.maximum ||
                (info.text == ParameterText::toggle && value != 0.0f && value != 1.0f))
                return fail (std::string (info.id) + " of '" + preset.name + "' is out of its range: " + cell);
            preset.values[index] = value;
        }

        bank.presets.push_back (preset);
    }

    // Reached after the last line, so the error carries that line's number, or 0 for empty text.
    if (bank.presets.empty())
        return fail ("the table holds no preset");

    return bank;
}

FactoryBank readFactoryBank (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    if (! file)
        return { {}, "cannot read " + path };
    std::stringstream text;
    text << file.rdbuf();
    auto bank = parseFactoryBank (text.str());
    if (! bank.error.empty())
        bank.error = path + ", " + bank.error;
    return bank;
}

std::string presetFileName (const std::string& presetName)
{
    auto name = presetName;
    // For example, "A/B: Lead" becomes "A_B_ Lead.vstpreset".
    for (auto& c : name)
        if (std::string ("\\*?/:<>|\"").find (c) != std::string::npos)
            c = '_';
    return name + ".vstpreset";
}
