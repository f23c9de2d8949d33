#pragma once

#include <juce_graphics/juce_graphics.h>

// The part of a component's picture that does not move, drawn once into an
// image and copied on every later paint instead of drawing its shapes again.
//
// The image is drawn in the target's own device pixels, with exactly the
// transform the target would draw the shapes with, so the copy holds exactly
// the pixels drawing would have made (the renderer's rounding depends on the
// transform, so a layer drawn at another scale or offset and resampled would
// not). It is drawn again when that transform changes (another scale, another
// repaint origin) or when its owner says the content changed.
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

        if (! valid)
        {
            juce::Graphics layerGraphics (image);
            if (beginDrawing (layerGraphics, area))
                draw (layerGraphics);
            finishDrawing();
            valid = true;
        }

        copyInto (*target);
        return true;
    }

    // The content changed: the next paint draws it again.
    void invalidate () noexcept { valid = false; }

    // Lets the image go (for instance while the owner is hidden).
    void release ();

    // How often the image was drawn, for tests that check nothing is redrawn needlessly.
    int timesDrawn () const noexcept { return drawCount; }

private:
    using DeviceTransform = juce::RenderingHelpers::TranslationOrTransform;

    juce::LowLevelGraphicsSoftwareRenderer* prepare (juce::Graphics& g, juce::Rectangle<int> area);
    bool beginDrawing (juce::Graphics& layerGraphics, juce::Rectangle<int> area);
    void finishDrawing ();
    void copyInto (juce::LowLevelGraphicsSoftwareRenderer& target) const;

    juce::Image image;
    DeviceTransform transform;
    juce::Rectangle<int> coveredArea;
    juce::Rectangle<int> deviceArea;
    bool valid = false;
    bool opaque = false;
    int drawCount = 0;
};
