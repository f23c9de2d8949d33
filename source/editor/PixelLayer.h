#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The part of a component's picture that does not move, drawn once into an
// image and copied on every later paint instead of drawing its shapes again.
//
// The image is drawn in the target's own device pixels, with exactly the
// transform the target would draw the shapes with, so the copy holds exactly
// the pixels drawing would have made (the renderer's rounding depends on the
// transform, so a layer drawn at another scale or offset and resampled would
// not). The window's renderer places each repaint's device origin at the
// corner of what that repaint covers, so a steady animation and, say, a knob
// moving by automation paint through different transforms: the layer keeps
// an image for each of the last two, and draws one again when neither fits
// or its owner says the content changed.
class PixelLayer
{
public:
    // Copies the layer covering area (local coordinates) into g, first drawing
    // it with draw (a callable taking a juce::Graphics& in the same local
    // coordinates) when it is stale. Returns false, having drawn nothing, where
    // no exact copy is possible (another renderer, a rotated transform): the
    // caller then draws the shapes itself.
    template <typename Draw> bool paint (juce::Graphics& g, juce::Rectangle<int> area, Draw&& draw)
    {
        auto* target = prepare (g, area);
        if (target == nullptr)
            return false;

        auto& slot = slots[current];
        if (slot.content != content)
        {
            if (! slot.image.isNull ())
            {
                juce::Graphics layerGraphics (slot.image);
                if (beginDrawing (layerGraphics, area))
                    draw (layerGraphics);
            }
            finishDrawing ();
        }

        copyInto (*target);
        return true;
    }

    // The content changed: the next paint draws it again.
    void invalidate () noexcept { ++content; }

    // Lets the images go (for instance while the owner is hidden).
    void release ();

    // How often an image was drawn, for tests that check nothing is redrawn needlessly.
    int timesDrawn () const noexcept { return drawCount; }

private:
    using DeviceTransform = juce::RenderingHelpers::TranslationOrTransform;

    struct Slot
    {
        juce::Image image;
        DeviceTransform transform;
        juce::Rectangle<int> area;
        juce::Rectangle<int> deviceArea;
        unsigned content = 0; // the owner's content this image holds; 0 is none
        unsigned lastUse = 0;
        bool opaque = false;
    };

    juce::LowLevelGraphicsSoftwareRenderer* prepare (juce::Graphics& g, juce::Rectangle<int> area);
    bool beginDrawing (juce::Graphics& layerGraphics, juce::Rectangle<int> area);
    void finishDrawing ();
    void copyInto (juce::LowLevelGraphicsSoftwareRenderer& target) const;

    std::array<Slot, 2> slots;
    size_t current = 0;
    unsigned content = 1;
    unsigned uses = 0;
    int drawCount = 0;
};
