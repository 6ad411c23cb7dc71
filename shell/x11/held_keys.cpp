#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "shell/platform.h"

void StartWatchingKeyboard() {
    // The windowing library's own connection: the setting holds for the client that asks.
    Display* display = glXGetCurrentDisplay();
    if (display != nullptr) {
        Bool supported = False;
        XkbSetDetectableAutoRepeat(display, True, &supported);
    }
}

unsigned PhysicalKey(unsigned char key) {
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr) {
        return kUnknownPhysicalKey + key;
    }
    KeySym symbol = key;  // printable Latin-1 characters are their own key symbols
    switch (key) {
        case '\b': symbol = XK_BackSpace; break;
        case '\t': symbol = XK_Tab; break;
        case '\r': symbol = XK_Return; break;
        case 27: symbol = XK_Escape; break;
        case 127: symbol = XK_Delete; break;
        default:
            if (key >= 1 && key <= 26) {
                symbol = XK_a + (key - 1);  // Ctrl with a letter gives its control character
            }
            break;
    }
    const KeyCode code = XKeysymToKeycode(display, symbol);
    return code != 0 ? code : kUnknownPhysicalKey + key;
}
