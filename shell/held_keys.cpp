#include "shell/held_keys.h"

#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

void HeldKeys::UseDetectableAutoRepeat() {
    // The windowing library's own connection: the setting holds for the client that asks.
    Display* display = glXGetCurrentDisplay();
    if (display != nullptr) {
        Bool supported = False;
        XkbSetDetectableAutoRepeat(display, True, &supported);
    }
}

unsigned HeldKeys::PhysicalKey(unsigned char key) {
    constexpr unsigned kUnknown = 256;
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr) {
        return kUnknown + key;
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
    return code != 0 ? code : kUnknown + key;
}

bool HeldKeys::Press(unsigned char key) {
    const unsigned physical = PhysicalKey(key);
    const bool repeat = m_held.test(physical);
    m_held.set(physical);
    m_pressedAs[physical] = key;
    return repeat;
}

void HeldKeys::Release(unsigned char key) { m_held.reset(PhysicalKey(key)); }

std::vector<unsigned char> HeldKeys::ReleaseAll() {
    std::vector<unsigned char> keys;
    for (size_t physical = 0; physical < m_held.size(); ++physical) {
        if (m_held.test(physical)) {
            keys.push_back(m_pressedAs[physical]);
        }
    }
    m_held.reset();
    return keys;
}
