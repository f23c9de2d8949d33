#include "Screenshot.h"

#include "HostedPlugin.h"

#if JUCE_LINUX
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

#include <cstdlib>
#include <map>

juce::String screenshotOutputProblem (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (file.isDirectory())
        return "screenshot output is a folder: " + path;

    if (! file.getParentDirectory().isDirectory())
        return "cannot write screenshot " + path + ": its folder does not exist";

    return {};
}

#if JUCE_LINUX

namespace
{
juce::String writePng (const juce::Image& image, const juce::File& file)
{
    if (auto problem = screenshotOutputProblem (file); problem.isNotEmpty())
        return problem;

    // Written beside the target and moved over it: no half-written PNG.
    juce::TemporaryFile temporary (file);
    bool written = false;

    if (auto stream = temporary.getFile().createOutputStream())
        written = juce::PNGImageFormat().writeImageToStream (image, *stream) && stream->getStatus().wasOk();

    if (! written || ! temporary.overwriteTargetFileWithTemporary())
        return "cannot write screenshot " + file.getFullPathName();

    return {};
}

// Our own connection to the display, for reading the window's pixels.
Display* display = nullptr;

// JUCE installs X error handlers only in stand-alone applications. Without a
// window manager a new window's first property change raises a harmless
// BadAtom that Xlib's default handler turns into an exit; a failed read shows
// up as a null image instead.
int tolerateXError (Display*, XErrorEvent*)
{
    return 0;
}

// A hosted editor draws into its own window embedded in the host's, so its
// pixels are only in the X server: read them from the top-level window, which
// includes what its child windows show.
juce::Image readWindow (::Window window, juce::String& error)
{
    XWindowAttributes attributes{};

    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
    {
        error = "the editor window is not on the screen";
        return {};
    }

    auto* pixels = XGetImage (display, window, 0, 0, (unsigned int) attributes.width, (unsigned int) attributes.height,
                              AllPlanes, ZPixmap);

    if (pixels == nullptr)
    {
        error = "cannot read the editor window's pixels (is all of it on the screen?)";
        return {};
    }

    // Scales a channel given by its mask in the pixel value to 0 ... 255.
    auto channel = [] (unsigned long pixel, unsigned long mask)
    {
        if (mask == 0)
            return (juce::uint8) 0;

        int shift = 0;
        while (((mask >> shift) & 1u) == 0)
            ++shift;

        const auto maximum = mask >> shift;
        return (juce::uint8) (((pixel & mask) >> shift) * 255u / maximum);
    };

    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                const auto pixel = XGetPixel (pixels, x, y);
                data.setPixelColour (x, y,
                                     juce::Colour (channel (pixel, pixels->red_mask),
                                                   channel (pixel, pixels->green_mask),
                                                   channel (pixel, pixels->blue_mask)));
            }
    }

    XDestroyImage (pixels);
    return image;
}

// Runs the message loop, which also serves the plug-in's own events and
// timers, until the window is on the screen and the editor has had a few of
// its 25 ms ticks to paint and animate; then reads the window.
class WindowCapture : private juce::Timer
{
public:
    WindowCapture (::Window windowToRead, std::optional<juce::Point<int>> clickAt, const juce::StringArray& keysToPress) :
        window (windowToRead), rightClick (clickAt), keys (keysToPress)
    {
    }

    juce::Image run (juce::String& errorOut)
    {
        startTimer (pollMs);
        juce::MessageManager::getInstance()->runDispatchLoop();
        errorOut = error;
        return image;
    }

private:
    static constexpr int pollMs = 25;
    static constexpr int ticksAfterShown = 16;
    static constexpr int giveUpAfterTicks = 400; // ten seconds

    void timerCallback () override
    {
        ++ticks;

        if (shownAtTick < 0)
        {
            XWindowAttributes attributes{};

            if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
                shownAtTick = ticks;
            else if (ticks > giveUpAfterTicks)
                finish ("the editor window did not appear on the display");

            return;
        }

        // The user's gestures, one a tick once the editor has painted.
        const auto step = ticks - shownAtTick - ticksAfterShown;
        if (step >= 0 && step < gestures ())
        {
            perform (step);
            return;
        }

        if (ticks - shownAtTick >= ticksAfterShown + gestures () + (gestures () > 0 ? ticksAfterGestures : 0))
        {
            XSync (display, 0);
            juce::String readError;
            image = readWindow (window, readError);
            finish (readError);
        }
    }

    void finish (const juce::String& message)
    {
        error = message;
        stopTimer();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    int gestures () const { return (rightClick ? 1 : 0) + keys.size (); }

    void perform (int step)
    {
        if (rightClick && step == 0)
        {
            int x = 0, y = 0;
            ::Window child = 0;
            XTranslateCoordinates (display, window, DefaultRootWindow (display), rightClick->x, rightClick->y, &x, &y,
                                   &child);
            XSetInputFocus (display, window, RevertToParent, CurrentTime);
            XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
            XTestFakeButtonEvent (display, 3, True, CurrentTime);
            XTestFakeButtonEvent (display, 3, False, CurrentTime);
            XFlush (display);
            return;
        }

        const auto name = keys[step - (rightClick ? 1 : 0)];
        const auto shifted = name == "shift+f10";
        const std::map<juce::String, KeySym> symbols{ { "down", XK_Down },     { "up", XK_Up },
                                                      { "left", XK_Left },     { "right", XK_Right },
                                                      { "return", XK_Return }, { "escape", XK_Escape },
                                                      { "tab", XK_Tab },       { "shift+f10", XK_F10 } };
        // The window has the keyboard since the click; setting it again
        // would close an open menu.
        const auto shift = XKeysymToKeycode (display, XK_Shift_L);
        const auto code = XKeysymToKeycode (display, symbols.at (name));
        if (shifted)
            XTestFakeKeyEvent (display, shift, True, CurrentTime);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent (display, shift, False, CurrentTime);
        XFlush (display);
    }

    static constexpr int ticksAfterGestures = 12;

    ::Window window;
    std::optional<juce::Point<int>> rightClick;
    juce::StringArray keys;
    int ticks = 0, shownAtTick = -1;
    juce::Image image;
    juce::String error;
};
} // namespace

juce::String prepareDisplayForEditor ()
{
    const auto* name = std::getenv ("DISPLAY");

    // JUCE would crash opening a hosted editor without a display.
    if (name == nullptr || *name == 0)
        return "cannot open the editor: no X display (DISPLAY is not set; xvfb-run gives a virtual one)";

    // Before anything else talks to X: the plug-in and JUCE use the display
    // from more than one thread.
    XInitThreads();
    XSetErrorHandler (tolerateXError);
    display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return "cannot open the editor: cannot open X display '" + juce::String (name) + "'";

    return {};
}

juce::String saveEditorScreenshot (juce::AudioPluginInstance& plugin, const juce::File& file,
                                   std::optional<juce::Point<int>> rightClick, const juce::StringArray& keys)
{
    jassert (display != nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());

    if (editor == nullptr)
    {
        const auto refusal = hosting::editorRefusalOf (plugin);
        return refusal.isNotEmpty() ? refusal : "the plug-in has no editor";
    }

    editor->setName (plugin.getName());
    editor->setVisible (true);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);

    // Wholly on the screen, or X cannot read all of it.
    if (const auto* screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        editor->setTopLeftPosition (screen->userArea.getCentre() -
                                    juce::Point<int> (editor->getWidth(), editor->getHeight()) / 2);

    auto* peer = editor->getPeer();

    if (peer == nullptr)
        return "cannot open a window for the editor";

    juce::String error;
    const auto image =
        WindowCapture ((::Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()), rightClick, keys)
            .run (error);

    // The host deletes the editor before the plug-in, as on closing a window.
    editor.reset();

    if (error.isNotEmpty())
        return error;

    return writePng (image, file);
}

#else

juce::String prepareDisplayForEditor ()
{
    return "--screenshot is not supported on this platform yet";
}

juce::String saveEditorScreenshot (juce::AudioPluginInstance&, const juce::File&, std::optional<juce::Point<int>>,
                                   const juce::StringArray&)
{
    return "--screenshot is not supported on this platform yet";
}

#endif
