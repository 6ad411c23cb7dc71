#include <GL/freeglut.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstdlib>

#include "shell/platform.h"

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

    // A close by the window manager ends the process with status 0, as the windowing library
    // would just after, but while the window and its GL context still exist, so that the leak
    // check at exit runs before the driver tears them down. The library's clean-up during any
    // exit closes the window again and calls this once more: then it does nothing, so that
    // exit runs once and keeps the status it was given.
    glutCloseFunc([] {
        if (!ExitUnderWay()) {
            EndProgram(0);
        }
    });
}

bool ExitUnderWay() { return exiting; }

void EndProgram(int status) { std::exit(status); }

void EndIfWindowDestroyed(bool destroyNotified) {
    if (windowLost || destroyNotified) {
        std::fprintf(stderr, "kestover: the window was destroyed by another X client\n");
        std::exit(1);
    }
}
