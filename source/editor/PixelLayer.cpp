#include "editor/PixelLayer.h"

#include <cstring>

namespace
{
using SoftwareRenderer = juce::LowLevelGraphicsSoftwareRenderer;
using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;
using DeviceTransform = juce::RenderingHelpers::TranslationOrTransform;
using RectangleClip = juce::RenderingHelpers::ClipRegions<SavedState>::RectangleListRegion;

// The software renderer keeps its state stack to itself; a member pointer
// named through a derived class reaches it without casting the object.
struct RendererState : SoftwareRenderer
{
    static SavedState& of (SoftwareRenderer& renderer)
    {
        constexpr auto stack = &RendererState::stack;
        return *(renderer.*stack);
    }

    static DeviceTransform& transformOf (SoftwareRenderer& renderer) { return of (renderer).transform; }
};

bool everyPixelOpaque (const juce::Image& image, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y))->getAlpha() != 0xff)
                return false;
    return true;
}

bool sameTransform (const DeviceTransform& a, const DeviceTransform& b)
{
    return a.isOnlyTranslated == b.isOnlyTranslated && a.offset == b.offset &&
           (a.isOnlyTranslated || a.complexTransform == b.complexTransform);
}

juce::Rectangle<int> deviceBounds (const DeviceTransform& t, juce::Rectangle<int> area)
{
    return t.isOnlyTranslated ? area + t.offset
                              : area.toFloat().transformedBy (t.complexTransform).getSmallestIntegerContainer();
}
} // namespace

juce::LowLevelGraphicsSoftwareRenderer* PixelLayer::prepare (juce::Graphics& g, juce::Rectangle<int> area)
{
    auto* target = dynamic_cast<SoftwareRenderer*> (&g.getInternalContext());
    if (target == nullptr)
        return nullptr;

    const auto& current = RendererState::transformOf (*target);
    if (current.isRotated)
        return nullptr;

    if (valid && area == coveredArea && sameTransform (current, transform))
        return target;

    // The image's pixel (x, y) is the target's device pixel (x, y): it spans
    // from the device origin to the area's far corner, and only the area is
    // drawn. Parts left of or above the origin are never visible there.
    const auto device = deviceBounds (current, area);
    const auto width = juce::jmax (0, device.getRight());
    const auto height = juce::jmax (0, device.getBottom());

    if (image.isNull() || image.getWidth() != width || image.getHeight() != height)
        image = width > 0 && height > 0
                    ? juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType())
                    : juce::Image();
    else
        image.clear (image.getBounds());

    transform = current;
    coveredArea = area;
    deviceArea = device.getIntersection (image.getBounds());
    valid = false;
    return target;
}

bool PixelLayer::beginDrawing (juce::Graphics& layerGraphics, juce::Rectangle<int> area)
{
    auto* renderer = dynamic_cast<SoftwareRenderer*> (&layerGraphics.getInternalContext());
    if (image.isNull() || renderer == nullptr)
        return false;

    RendererState::transformOf (*renderer) = transform;
    ++drawCount;
    return layerGraphics.reduceClipRegion (area);
}

void PixelLayer::finishDrawing()
{
    opaque = ! image.isNull() && everyPixelOpaque (image, deviceArea);
}

void PixelLayer::copyInto (juce::LowLevelGraphicsSoftwareRenderer& target) const
{
    if (image.isNull())
        return;

    // Where every pixel is opaque, blending gives exactly the source pixels:
    // they are copied row by row into the rectangles being repainted, which is
    // all the framework would do per pixel after building an edge table of
    // the whole image.
    auto& state = RendererState::of (target);
    if (opaque && state.image.isValid())
    {
        if (const auto* rectangles = dynamic_cast<const RectangleClip*> (state.clip.get()))
        {
            const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
            juce::Image::BitmapData to (state.image, juce::Image::BitmapData::readWrite);

            if (to.pixelFormat == juce::Image::ARGB && to.pixelStride == from.pixelStride)
            {
                for (auto r : rectangles->clip)
                {
                    r = r.getIntersection (deviceArea).getIntersection (state.image.getBounds());
                    for (int y = r.getY(); y < r.getBottom(); ++y)
                        std::memcpy (to.getPixelPointer (r.getX(), y), from.getPixelPointer (r.getX(), y),
                                     (size_t) (r.getWidth() * from.pixelStride));
                }
                return;
            }
        }
    }

    // Otherwise pixel for pixel into device space through the framework; the
    // target's clip keeps it to what is being repainted. Saved and restored
    // on the renderer itself, as the graphics object defers its own saves.
    target.saveState();
    RendererState::transformOf (target) = DeviceTransform();
    target.setOpacity (1.0f);
    target.drawImage (image, juce::AffineTransform());
    target.restoreState();
}

void PixelLayer::release()
{
    image = juce::Image();
    valid = false;
}
