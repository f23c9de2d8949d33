// Draws the application icon of the standalone plug-in: the vendor's mark in
// the editor's own colours on its dark background, as PNG files of the sizes
// desktop icon themes want.
//
//   ostrel-icon FOLDER SIZE...   writes FOLDER/SIZE.png for each size (16 to 1024)
#include "editor/EditorPainting.h"
#include "editor/Palette.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
juce::Image drawIcon (int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const auto s = (float) size;

    // A rounded square with the editor's background shading.
    const auto square = juce::Rectangle<float> (s, s).reduced (s * 0.04f);
    g.setGradientFill (
        juce::ColourGradient (Palette::panel, square.getTopLeft(), Palette::background, square.getBottomLeft(), false));
    g.fillRoundedRectangle (square, s * 0.18f);
    g.setColour (Palette::accent.withAlpha (0.25f));
    g.drawRoundedRectangle (square.reduced (0.5f), s * 0.18f, juce::jmax (1.0f, s / 128.0f));

    // The mark is designed in a 96-unit square around (50, 58); centred here.
    const auto markSize = s * 0.74f;
    const auto unit = markSize / 96.0f;
    EditorPainting::drawMark (g, s * 0.5f - 48.0f * unit, s * 0.5f - 42.0f * unit, markSize, Palette::text,
                              Palette::mark, juce::jmax (1.0f, s / 22.0f));
    return image;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 3)
    {
        std::cerr << "usage: ostrel-icon FOLDER SIZE...\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! folder.createDirectory())
    {
        std::cerr << "ostrel-icon: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (int i = 2; i < argc; ++i)
    {
        const auto size = juce::String (argv[i]).getIntValue();

        if (size < 16 || size > 1024 || juce::String (size) != argv[i])
        {
            std::cerr << "ostrel-icon: a size is a whole number of pixels from 16 to 1024, not '" << argv[i] << "'\n";
            return 2;
        }

        const auto file = folder.getChildFile (juce::String (size) + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;

        if (! out.openedOk() || ! png.writeImageToStream (drawIcon (size), out))
        {
            std::cerr << "ostrel-icon: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
