#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

// What one run of ostrel-render is asked to do, as read from the command line.
struct ParameterSetting
{
    juce::String identifier;
    juce::String valueText;
};

struct BypassSpan
{
    double startSeconds = 0.0;
    std::optional<double> endSeconds; // open: bypassed to the end
};

enum class Task
{
    render,
    info,
    listPresets,
    screenshot,
    help
};

struct Options
{
    Task task = Task::render;
    juce::File plugin;
    juce::File input;  // none: render the built-in demo
    juce::File output; // none: a default next to the input, or in the working folder for the demo
    bool floatOutput = false;
    int blockSize = 512;
    std::vector<ParameterSetting> settings;
    std::vector<BypassSpan> bypass;
    juce::String preset; // a factory preset's name or a .vstpreset file, loaded before the settings
    juce::File stateIn;
    juce::File stateOut;
    juce::File screenshot; // the PNG file of Task::screenshot
    // Worked in the editor before the screenshot is taken: a right click at
    // a position in the editor, then keys (down, up, left, right, return,
    // escape, tab, shift+f10), as a user would, to show a menu.
    std::optional<juce::Point<int>> rightClick;
    juce::StringArray keys;
};

struct ParsedOptions
{
    Options options;
    juce::String error; // one line, empty when the arguments were understood
};

ParsedOptions parseOptions (const juce::StringArray& arguments, const juce::File& defaultPlugin);

juce::String usageText ();
