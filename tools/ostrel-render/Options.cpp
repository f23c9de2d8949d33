#include "Options.h"

#include "ParameterValues.h"

namespace
{
juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

std::optional<double> parseSeconds (const juce::String& text)
{
    auto value = parseNumber (text);

    if (! value.has_value() || *value < 0.0)
        return std::nullopt;

    return value;
}

// "FROM" or "FROM:TO", in seconds.
std::optional<BypassSpan> parseBypassSpan (const juce::String& text)
{
    BypassSpan span;
    const auto colon = text.indexOfChar (':');
    const auto start = parseSeconds (colon < 0 ? text : text.substring (0, colon));

    if (! start.has_value())
        return std::nullopt;

    span.startSeconds = *start;

    if (colon >= 0)
    {
        span.endSeconds = parseSeconds (text.substring (colon + 1));

        if (! span.endSeconds.has_value() || *span.endSeconds <= span.startSeconds)
            return std::nullopt;
    }

    return span;
}
} // namespace

ParsedOptions parseOptions (const juce::StringArray& arguments, const juce::File& defaultPlugin)
{
    ParsedOptions parsed;
    auto& options = parsed.options;
    options.plugin = defaultPlugin;

    auto fail = [&parsed] (const juce::String& message)
    {
        parsed.error = message;
        return parsed;
    };

    juce::StringArray positional;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        auto takesValue = argument == "--output" || argument == "-o" || argument == "--plugin" || argument == "--set" ||
                          argument == "--block-size" || argument == "--bypass" || argument == "--state-in" ||
                          argument == "--state-out" || argument == "--screenshot" || argument == "--preset" ||
                          argument == "--right-click" || argument == "--keys";

        if (takesValue && i + 1 >= arguments.size())
            return fail (argument + " needs a value");

        if (argument == "--help" || argument == "-h")
            options.task = Task::help;
        else if (argument == "--info")
            options.task = Task::info;
        else if (argument == "--list-presets")
            options.task = Task::listPresets;
        else if (argument == "--preset")
            options.preset = arguments[++i];
        else if (argument == "--screenshot")
        {
            options.task = Task::screenshot;
            options.screenshot = fileFromArgument (arguments[++i]);
        }
        else if (argument == "--right-click")
        {
            const auto& text = arguments[++i];
            const auto parts = juce::StringArray::fromTokens (text, ",", "");
            const auto x = parts.size() == 2 ? parseNumber (parts[0]) : std::nullopt;
            const auto y = parts.size() == 2 ? parseNumber (parts[1]) : std::nullopt;
            if (! x || ! y || *x != std::floor (*x) || *y != std::floor (*y) || *x < 0 || *y < 0 || *x > 10000 || *y > 10000)
                return fail ("--right-click wants X,Y in the editor's pixels, got '" + text + "'");
            options.rightClick = juce::Point<int> ((int) *x, (int) *y);
        }
        else if (argument == "--keys")
        {
            const auto& text = arguments[++i];
            const juce::StringArray known{ "down", "up", "left", "right", "return", "escape", "tab", "shift+f10" };
            for (const auto& keyName : juce::StringArray::fromTokens (text, ",", ""))
            {
                if (! known.contains (keyName.trim().toLowerCase()))
                    return fail ("--keys takes " + known.joinIntoString (", ") + "; got '" + keyName + "'");
                options.keys.add (keyName.trim().toLowerCase());
            }
        }
        else if (argument == "--float")
            options.floatOutput = true;
        else if (argument == "--output" || argument == "-o")
            options.output = fileFromArgument (arguments[++i]);
        else if (argument == "--plugin")
            options.plugin = fileFromArgument (arguments[++i]);
        else if (argument == "--state-in")
            options.stateIn = fileFromArgument (arguments[++i]);
        else if (argument == "--state-out")
            options.stateOut = fileFromArgument (arguments[++i]);
        else if (argument == "--set")
        {
            const auto& setting = arguments[++i];

            if (! setting.containsChar ('=') || setting.upToFirstOccurrenceOf ("=", false, false).isEmpty())
                return fail ("--set wants identifier=value, got '" + setting + "'");

            options.settings.push_back ({ setting.upToFirstOccurrenceOf ("=", false, false).trim(),
                                          setting.fromFirstOccurrenceOf ("=", false, false).trim() });
        }
        else if (argument == "--block-size")
        {
            const auto& text = arguments[++i];
            const auto value = parseNumber (text);

            if (! value.has_value() || *value != std::floor (*value) || *value < 1.0 || *value > 65536.0)
                return fail ("--block-size wants a whole number of samples from 1 to 65536, got '" + text + "'");

            options.blockSize = static_cast<int> (*value);
        }
        else if (argument == "--bypass")
        {
            const auto& text = arguments[++i];
            const auto span = parseBypassSpan (text);

            if (! span.has_value())
                return fail ("--bypass wants FROM or FROM:TO in seconds with FROM < TO, got '" + text + "'");

            options.bypass.push_back (*span);
        }
        else if (argument.startsWith ("-") && argument != "-")
            return fail ("unknown option '" + argument + "' (see --help)");
        else
            positional.add (argument);
    }

    if (positional.size() > 1)
        return fail ("one input file at most, got '" + positional[0] + "' and '" + positional[1] + "'");

    if (options.task == Task::screenshot && ! positional.isEmpty())
        return fail ("--screenshot shows the editor and takes no input file, got '" + positional[0] + "'");

    if ((options.rightClick || ! options.keys.isEmpty()) && options.task != Task::screenshot)
        return fail ("--right-click and --keys work the editor for --screenshot");

    if (! positional.isEmpty())
        options.input = fileFromArgument (positional[0]);

    return parsed;
}

juce::String usageText ()
{
    return "Usage: ostrel-render [options] [INPUT]\n"
           "\n"
           "Runs audio through a VST3 or CLAP plug-in (by default the Ostrel Veruri VST3 bundle of this\n"
           "build). A --plugin file named *.clap is loaded as a CLAP module.\n"
           "INPUT is a WAV, AIFF or FLAC file; without it a short built-in demo phrase is rendered.\n"
           "The output is a stereo WAV file at the input's sample rate and of the input's length.\n"
           "\n"
           "Options:\n"
           "  -o, --output FILE     WAV file to write (default: INPUT-ostrel.wav next to the input,\n"
           "                        or ostrel-demo.wav in the working folder for the demo)\n"
           "  --float               write 32-bit float samples instead of 24-bit integers\n"
           "  --block-size N        samples per process call (default 512)\n"
           "  --set ID=VALUE        set a parameter (repeatable): a number in the parameter's own units,\n"
           "                        e.g. rate=1.5, depth=0.75, output=-6, or a text as the plug-in shows\n"
           "                        it, e.g. split2=1.5k, split2=1.5 kHz, depth=75%, output=-6 dB;\n"
           "                        switches take 0/1 or off/on\n"
           "  --preset NAME|FILE    load a factory preset (see --list-presets) or a .vstpreset file\n"
           "                        before the --set values apply\n"
           "  --list-presets        list the plug-in's factory presets and exit\n"
           "  --bypass FROM[:TO]    host bypass on from FROM to TO seconds, or to the end (repeatable)\n"
           "  --state-in FILE       load a state saved with --state-out before rendering\n"
           "  --state-out FILE      save the plug-in's state after rendering\n"
           "  --plugin PATH         another VST3 bundle, or a CLAP module (.clap), to load\n"
           "  --info                print what a host sees (identity and parameters) and exit\n"
           "  --screenshot FILE     open the plug-in's editor in a window, let it run a moment and save\n"
           "                        the window as a PNG file (needs an X display; xvfb-run gives one)\n"
           "  --right-click X,Y     with --screenshot: first right-click the editor there (its pixels)\n"
           "  --keys K1,K2,...      with --screenshot: then press these keys (down, up, left, right,\n"
           "                        return, escape, tab, shift+f10), e.g. to open a menu\n"
           "  -h, --help            print this text and exit\n";
}
