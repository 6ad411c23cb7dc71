#include <GL/glx.h>

#include "shell/platform.h"

namespace {

Display* watcher = nullptr;
Window mainWindow = 0;

}  // namespace

void WatchWindow() {
    Display* display = glXGetCurrentDisplay();
    mainWindow = glXGetCurrentDrawable();
    if (display == nullptr) {
        return;
    }
    // Another client may select the same window's events: each gets its own copy.
    watcher = XOpenDisplay(DisplayString(display));
    if (watcher != nullptr) {
        XSelectInput(watcher, mainWindow, StructureNotifyMask | FocusChangeMask);
        XFlush(watcher);
    }
}

WindowNews ReadWindowNews() {
    WindowNews news;
    while (watcher != nullptr && XPending(watcher) > 0) {
        XEvent event;
        XNextEvent(watcher, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == mainWindow) {
            news.destroyed = true;
        } else if (event.type == FocusOut && event.xfocus.window == mainWindow &&
                   event.xfocus.detail != NotifyInferior) {
            // Also when another client grabs the keyboard, or, with the focus following the
            // pointer, when the pointer leaves: either way the key releases go elsewhere.
            news.focusLost = true;
        }
    }
    return news;
}

bool KeyIsDown(unsigned long keySymbol) {
    if (watcher == nullptr) {
        return false;
    }
    const KeyCode code = XKeysymToKeycode(watcher, keySymbol);
    if (code == 0) {
        return false;
    }
    char keys[32];
    XQueryKeymap(watcher, keys);
    return (keys[code / 8] & (1 << (code % 8))) != 0;
}
