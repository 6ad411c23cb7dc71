#include "shell/exit_paths.h"

#include <GL/glx.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool exiting = false;
Display* display = nullptr;  // the windowing library's connection
Window mainWindow = 0;
// A connection of the program's own that watches the main window's structure. The windowing
// library receives the window's DestroyNotify too but drops it, and a destroyed window is first
// unmapped, which stops all drawing; so no X error ever tells of the loss and the program would
// run on without a window. This connection is told in every case.
Display* watcher = nullptr;
XErrorHandler previousHandler = nullptr;

[[noreturn]] void EndForDestroyedWindow() {
    std::fprintf(stderr, "kestover: the window was destroyed by another X client\n");
    std::exit(1);
}

int HandleXError(Display* connection, XErrorEvent* error) {
    const bool aboutLostWindow =
        connection == display && error->resourceid == mainWindow &&
        (error->error_code == BadWindow || error->error_code == BadDrawable);
    if (!aboutLostWindow) {
        return previousHandler(connection, error);
    }
    // During an exit the windowing library's clean-up destroys the window once more; with the
    // window already gone that fails, and nothing is left to tell.
    if (!ExitUnderWay()) {
        EndForDestroyedWindow();
    }
    return 0;
}

}  // namespace

void WatchExitPaths() {
    std::atexit([] { exiting = true; });

    display = glXGetCurrentDisplay();
    mainWindow = glXGetCurrentDrawable();
    previousHandler = XSetErrorHandler(HandleXError);
    watcher = XOpenDisplay(DisplayString(display));
    if (watcher != nullptr) {
        XSelectInput(watcher, mainWindow, StructureNotifyMask);
        XFlush(watcher);
    }
}

bool ExitUnderWay() { return exiting; }

void EndIfWindowDestroyed() {
    while (watcher != nullptr && XPending(watcher) > 0) {
        XEvent event;
        XNextEvent(watcher, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == mainWindow) {
            EndForDestroyedWindow();
        }
    }
}
