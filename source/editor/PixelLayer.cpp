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
    auto* target = dynamic_cast<SoftwareRenderer*> (&g.getInternalContext ());
    if (target == nullptr)
        return nullptr;

    const auto& transform = RendererState::transformOf (*target);
    if (transform.isRotated)
        return nullptr;

    // An image made for this transform and area, else the one used least
    // recently, made anew.
    auto fits = [&] (const Slot& slot)
    { return slot.content != 0 && slot.area == area && sameTransform (slot.transform, transform); };
    current = fits (slots[0]) ? 0 : fits (slots[1]) ? 1 : (slots[0].lastUse <= slots[1].lastUse ? 0 : 1);
    auto& slot = slots[current];
    slot.lastUse = ++uses;

    if (! fits (slot))
    {
        // The image's pixel (x, y) is the target's device pixel (x, y): it
        // spans from the device origin to the area's far corner, and only the
        // area is drawn. Parts left of or above the origin are never visible there.
        const auto device = deviceBounds (transform, area);
        const auto width = juce::jmax (0, device.getRight ());
        const auto height = juce::jmax (0, device.getBottom ());

        if (width == 0 || height == 0)
            slot.image = juce::Image ();
        else if (slot.image.isNull () || slot.image.getWidth () != width || slot.image.getHeight () != height)
            slot.image = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType ());

        slot.transform = transform;
        slot.area = area;
        slot.deviceArea = device.getIntersection ({ width, height });
        slot.content = 0;
    }

    if (slot.content != content && ! slot.image.isNull ())
        slot.image.clear (slot.image.getBounds ());

    return target;
}

bool PixelLayer::beginDrawing (juce::Graphics& layerGraphics, juce::Rectangle<int> area)
{
    auto* renderer = dynamic_cast<SoftwareRenderer*> (&layerGraphics.getInternalContext ());
    if (renderer == nullptr)
        return false;

    RendererState::transformOf (*renderer) = slots[current].transform;
    ++drawCount;
    return layerGraphics.reduceClipRegion (area);
}

void PixelLayer::finishDrawing ()
{
    auto& slot = slots[current];
    slot.opaque = ! slot.image.isNull () && everyPixelOpaque (slot.image, slot.deviceArea);
    slot.content = content;
}

void PixelLayer::copyInto (juce::LowLevelGraphicsSoftwareRenderer& target) const
{
    const auto& slot = slots[current];
    if (slot.image.isNull ())
        return;

    // Where every pixel is opaque, blending gives exactly the source pixels:
    // they are copied row by row into the rectangles being repainted, which is
    // all the framework would do per pixel after building an edge table of
    // the whole image.
    auto& state = RendererState::of (target);
    if (slot.opaque && state.image.isValid ())
    {
        if (const auto* rectangles = dynamic_cast<const RectangleClip*> (state.clip.get ()))
        {
            const juce::Image::BitmapData from (slot.image, juce::Image::BitmapData::readOnly);
            juce::Image::BitmapData to (state.image, juce::Image::BitmapData::readWrite);

            if (to.pixelFormat == juce::Image::ARGB && to.pixelStride == from.pixelStride)
            {
                for (auto r : rectangles->clip)
                {
                    r = r.getIntersection (slot.deviceArea).getIntersection (state.image.getBounds ());
                    for (int y = r.getY (); y < r.getBottom (); ++y)
                        std::memcpy (to.getPixelPointer (r.getX (), y), from.getPixelPointer (r.getX (), y),
                                     (size_t) (r.getWidth () * from.pixelStride));
                }
                return;
            }
        }
    }

    // Otherwise pixel for pixel into device space through the framework; the
    // target's clip keeps it to what is being repainted. Saved and restored
    // on the renderer itself, as the graphics object defers its own saves.
    target.saveState ();
    RendererState::transformOf (target) = DeviceTransform ();
    target.setOpacity (1.0f);
    target.drawImage (slot.image, juce::AffineTransform ());
    target.restoreState ();
}

void PixelLayer::release ()
{
    for (auto& slot : slots)
        slot = Slot ();
}
