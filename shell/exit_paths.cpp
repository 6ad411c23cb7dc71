#include "shell/exit_paths.h"

#include <GL/glx.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool exiting = false;
Display* display = nullptr;  // the windowing library's connection
Window mainWindow = 0;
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
}

bool ExitUnderWay() { return exiting; }

void EndIfWindowDestroyed(bool destroyNotified) {
    if (windowLost || destroyNotified) {
        std::fprintf(stderr, "kestover: the window was destroyed by another X client\n");
        std::exit(1);
    }
}
