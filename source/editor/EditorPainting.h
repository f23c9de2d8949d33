#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// What the editor draws itself behind its children.
namespace EditorPainting
{
struct Theme
{
    juce::Colour backgroundTop;
    juce::Colour backgroundBottom;
    juce::Colour accent;
    juce::Colour textBright;
    juce::Colour text;
    juce::Colour textDim;
    juce::Colour highlight;
};

struct TitleRun
{
    juce::String text;
    juce::Colour colour;
};

// The colour at an alpha given as a fraction, rounded to a byte.
juce::Colour atAlpha (juce::Colour colour, float fraction);

// Runs of words side by side; returns the x where the last run ends.
float drawTitle (juce::Graphics& g, float x, float baseline, const std::vector<TitleRun>& runs, float size);
void drawPanel (juce::Graphics& g, juce::Rectangle<float> r, const Theme& theme, const juce::String& title,
                float cornerSize);
void drawActivityLight (juce::Graphics& g, juce::Point<float> centre, float level);
// The light in two parts: the ring, which never changes, then the glow and
// the core, which follow the level.
void drawActivityRing (juce::Graphics& g, juce::Point<float> centre);

// The glow's and the core's discs, which only move with the layout.
struct ActivityDiscs
{
    juce::Path glow;
    juce::Path core;
};
ActivityDiscs makeActivityDiscs (juce::Point<float> centre);
void drawActivityGlow (juce::Graphics& g, const ActivityDiscs& discs, float level);
void drawWordmark (juce::Graphics& g, juce::Rectangle<float> bounds, const Theme& theme);
void drawMark (juce::Graphics& g, float x, float y, float size, juce::Colour zigzagColour, juce::Colour curveColour,
               float thickness);
} // namespace EditorPainting
