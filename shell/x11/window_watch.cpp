// The window watch on X11. The windowing library's connection already receives the main window's
// structure and key events; the watch adds focus and keymap events to what it selects, and sees
// every one of them as Xlib reads it off the wire, through Xlib's hook for extensions, before the
// library takes it from the queue and drops what it has no use for. A second connection of its own
// would cost the program one more of the X server's client slots and see the events out of order.
//
// Key events are recorded as read, in order. Each key callback of the library is handed the next
// recorded key event that gives its character, as the library's own lookup does; the events ahead
// of it gave no callback (modifiers, a character outside Latin-1, a release under another layout)
// and become news.
#include <GL/glx.h>
#include <X11/Xutil.h>

#include <deque>
#include <optional>

#include "shell/platform.h"

// Last: Xlib's header for extensions, with XESetWireToEvent, defines min and max as macros.
#include <X11/Xlibint.h>

namespace {

// Xlib's converter from the wire's form of an event to its own.
using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// An event the watch keeps until a key callback or a frame tick takes it.
struct Recorded {
    int type;  // KeyPress, KeyRelease, FocusOut or KeymapNotify
    XEvent event;
};

Display* display = nullptr;  // the windowing library's connection
Window mainWindow = 0;
bool destroyed = false;
std::deque<Recorded> recorded;
WireToEvent previousConverter[LASTEvent] = {};

Bool Observe(Display* connection, XEvent* event, xEvent* wire) {
    const int type = wire->u.u.type & 0x7f;
    if (!previousConverter[type](connection, event, wire)) {
        return False;
    }
    // Called with the connection locked: only note what came, never call Xlib from here.
    switch (event->type) {
        case DestroyNotify:
            destroyed = destroyed || event->xdestroywindow.window == mainWindow;
            break;
        case FocusOut:
            // Also when another client grabs the keyboard, or, with the focus following the
            // pointer, when the pointer leaves: either way the key releases go elsewhere.
            if (event->xfocus.window == mainWindow && event->xfocus.detail != NotifyInferior) {
                recorded.push_back({FocusOut, *event});
            }
            break;
        case KeyPress:
        case KeyRelease:
            if (event->xkey.window == mainWindow) {
                recorded.push_back({event->type, *event});
            }
            break;
        case KeymapNotify: recorded.push_back({KeymapNotify, *event}); break;
        default: break;
    }
    return True;
}

void ObserveEvents(int type) { previousConverter[type] = XESetWireToEvent(display, type, Observe); }

// The key symbol of a key event, and its first Latin-1 character as the windowing library passes
// it, if it gives one.
std::optional<unsigned char> LibraryCharacter(const XEvent& event, KeySym* symbol) {
    XKeyEvent copy = event.xkey;
    char text[8];
    const int length = XLookupString(&copy, text, sizeof text, symbol, nullptr);
    return length > 0 ? std::optional<unsigned char>(static_cast<unsigned char>(text[0]))
                      : std::nullopt;
}

// The Unicode character a key symbol stands for, when it is one of X's Unicode key symbols above
// Latin-1, which the windowing library cannot pass; 0 otherwise.
unsigned UnicodeCharacter(KeySym symbol) {
    constexpr KeySym kUnicodeSymbols = 0x01000000;
    if (symbol >= kUnicodeSymbols + 0x100 && symbol <= kUnicodeSymbols + 0x10ffff) {
        return static_cast<unsigned>(symbol - kUnicodeSymbols);
    }
    return 0;
}

// What a recorded event that gave no callback tells.
std::optional<KeyboardNews> News(const Recorded& item) {
    switch (item.type) {
        case FocusOut: return KeyboardNews{KeyboardNews::Kind::FocusLost};
        case KeyRelease: {
            KeyboardNews news{KeyboardNews::Kind::Released};
            news.key = item.event.xkey.keycode;
            return news;
        }
        case KeyPress: {
            KeySym symbol = NoSymbol;
            LibraryCharacter(item.event, &symbol);
            KeyboardNews news{KeyboardNews::Kind::Character};
            news.character = UnicodeCharacter(symbol);
            return news.character != 0 ? std::optional<KeyboardNews>(news) : std::nullopt;
        }
        case KeymapNotify: {
            KeyboardNews news{KeyboardNews::Kind::KeysDown};
            for (unsigned code = 0; code < 256; ++code) {
                news.keys[code] = (item.event.xkeymap.key_vector[code / 8] >> (code % 8)) & 1;
            }
            return news;
        }
        default: return std::nullopt;
    }
}

// Takes the first `count` recorded events, as news.
std::vector<KeyboardNews> TakeNews(size_t count) {
    std::vector<KeyboardNews> news;
    for (size_t i = 0; i < count; ++i) {
        if (const std::optional<KeyboardNews> item = News(recorded.front())) {
            news.push_back(*item);
        }
        recorded.pop_front();
    }
    return news;
}

}  // namespace

void WatchWindow() {
    display = glXGetCurrentDisplay();
    mainWindow = glXGetCurrentDrawable();
    if (display == nullptr) {
        return;
    }
    for (const int type : {KeyPress, KeyRelease, FocusOut, KeymapNotify, DestroyNotify}) {
        ObserveEvents(type);
    }
    // Added to what the windowing library selects: the selection is one per client and window.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, mainWindow, &attributes)) {
        XSelectInput(display, mainWindow,
                     attributes.your_event_mask | FocusChangeMask | KeymapStateMask);
    }
}

WindowNews ReadWindowNews() {
    WindowNews news;
    news.destroyed = destroyed;
    news.keyboard = TakeNews(recorded.size());
    return news;
}

KeyEvent TakeKeyEvent(bool press, unsigned char character) {
    const int type = press ? KeyPress : KeyRelease;
    for (size_t i = 0; i < recorded.size(); ++i) {
        KeySym symbol = NoSymbol;
        if (recorded[i].type == type && LibraryCharacter(recorded[i].event, &symbol) == character) {
            const unsigned key = recorded[i].event.xkey.keycode;
            KeyEvent event{key, TakeNews(i)};
            recorded.pop_front();
            return event;
        }
    }
    return {PhysicalKey(character), {}};
}

bool KeyIsDown(NamedKey key) {
    if (display == nullptr) {
        return false;
    }
    const KeySym symbol = key == NamedKey::Escape ? XK_Escape : XK_bracketleft;
    const KeyCode code = XKeysymToKeycode(display, symbol);
    if (code == 0) {
        return false;
    }
    char keys[32];
    XQueryKeymap(display, keys);
    return (keys[code / 8] & (1 << (code % 8))) != 0;
}
