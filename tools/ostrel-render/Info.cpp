#include "Info.h"

#include "ParameterValues.h"

#include <algorithm>

juce::String describePlugin (juce::AudioPluginInstance& plugin)
{
    const auto description = plugin.getPluginDescription();
    juce::String text;

    text << "Plug-in:  " << description.fileOrIdentifier << "\n"
         << "Name:     " << plugin.getName() << "\n"
         << "Vendor:   " << description.manufacturerName << "\n"
         << "Version:  " << description.version << "\n"
         << "Category: " << description.category << "\n\n";

    // The range as the plug-in shows its ends, so a reader sees units and
    // skew-free texts ("0.05 Hz", "12 kHz") rather than normalised numbers.
    std::vector<juce::StringArray> rows{ { "Index", "Identifier", "Name", "Minimum", "Maximum", "Default",
                                           "Current" } };

    for (int i = 0; i < plugin.getParameters().size(); ++i)
    {
        auto* parameter = plugin.getHostedParameter (i);
        auto identifier = identifierOf (plugin, i);

        // Parameters outside our table (the wrapper's bypass, another plug-in's)
        // are shown with the VST3 id a host stores.
        if (identifier.isEmpty())
            identifier = parameter->getParameterID();

        rows.push_back ({ juce::String (i), identifier, parameter->getName (256), parameter->getText (0.0f, 256),
                          parameter->getText (1.0f, 256), parameter->getText (parameter->getDefaultValue(), 256),
                          parameter->getCurrentValueAsText() });
    }

    const auto columns = rows.front().size();
    std::vector<int> widths ((size_t) columns, 0);

    for (const auto& row : rows)
        for (int column = 0; column < columns; ++column)
            widths[(size_t) column] = std::max (widths[(size_t) column], row[column].length());

    for (const auto& row : rows)
    {
        juce::String line = row[0].paddedLeft (' ', widths[0]);

        for (int column = 1; column < columns; ++column)
            line << "  "
                 << (column < columns - 1 ? row[column].paddedRight (' ', widths[(size_t) column]) : row[column]);

        text << line.trimEnd() << "\n";
    }

    return text;
}
