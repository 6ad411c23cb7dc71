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
// unmapped, which stops all drawing; so no X error need ever tell of the loss and the program
// would run on without a window. This connection is told in every case.
Display* watcher = nullptr;
XErrorHandler previousHandler = nullptr;
// An X error named the main window as gone: a frame in flight met the loss, or the windowing
// library's clean-up at exit destroyed the window once more. The program is not ended from the
// handler: Xlib calls it with the connection locked, and the clean-up at exit needs that
// connection.
bool windowLost = false;

int HandleXError(Display* connection, XErrorEvent* error) {
    if (connection == display && error->resourceid == mainWindow &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        windowLost = true;
        return 0;
    }
    return previousHandler(connection, error);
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
    while (!windowLost && watcher != nullptr && XPending(watcher) > 0) {
        XEvent event;
        XNextEvent(watcher, &event);
        windowLost = event.type == DestroyNotify && event.xdestroywindow.window == mainWindow;
    }
    if (windowLost) {
        std::fprintf(stderr, "kestover: the window was destroyed by another X client\n");
        std::exit(1);
    }
}
