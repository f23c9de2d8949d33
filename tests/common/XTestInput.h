#pragma once

// Real input through the X server, as xdotool sends it (XTest).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// One key pressed and released, with Shift held around it when asked.
inline void fakeKeyPress (Display* display, KeySym symbol, bool shift = false)
{
    const auto shiftCode = XKeysymToKeycode (display, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent (display, shiftCode, True, CurrentTime);
    const auto code = XKeysymToKeycode (display, symbol);
    XTestFakeKeyEvent (display, code, True, CurrentTime);
    XTestFakeKeyEvent (display, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent (display, shiftCode, False, CurrentTime);
    XFlush (display);
}

// A click of the button at (x, y) in the window, then the keyboard for the
// window, as a host gives it to the window the user clicked in.
inline void fakeClickAndFocus (Display* display, Window window, int x, int y, unsigned button = 1)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent (display, button, True, CurrentTime);
    XTestFakeButtonEvent (display, button, False, CurrentTime);
    XSetInputFocus (display, window, RevertToParent, CurrentTime);
    XFlush (display);
}
