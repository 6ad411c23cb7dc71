// The platform in the browser: the canvas of a page, which nothing but the page can close or
// destroy, its focus, and the ends of the program; the page's keys, mouse and wheel are
// shell/web/input.cpp's.
#include "shell/platform.h"

#include <GL/glut.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "shell/web/display.h"
#include "shell/web/input.h"
#include "shell/web/page.h"
#include "shell/web/touch.h"

namespace {

bool focusLost = false;
bool ended = false;

// The window's blur and a hidden page both take the keyboard away; the key releases go elsewhere.
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
    focusLost = true;
    return EM_FALSE;
}

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (event->hidden) {
        focusLost = true;
    }
    return EM_FALSE;
}

// From here on no callback of the windowing library runs the program again, and the frame timer
// asks for no frame: the last picture stays.
void Stop() {
    ended = true;
    DetachFromPage();
}

}  // namespace

// A frame already asked for draws nothing, since drawing into a lost context raises errors in the
// emulation of OpenGL; a focus lost lets go of no key, since only the caller presses them now.
void DetachFromPage() {
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
    focusLost = false;
    glutDisplayFunc([] {});
    glutReshapeFunc(nullptr);
    glutKeyboardFunc(nullptr);
    glutKeyboardUpFunc(nullptr);
    glutSpecialFunc(nullptr);
    glutSpecialUpFunc(nullptr);
    glutMouseFunc(nullptr);
    glutMotionFunc(nullptr);
    glutPassiveMotionFunc(nullptr);
    glutEntryFunc(nullptr);
}

namespace {

// The page says that the context is lost; the program can draw no more and stops.
EM_BOOL OnContextLost(int, const void*, void*) {
    Stop();
    return EM_FALSE;
}

}  // namespace

// The canvas fills the page, which gives it its size through the reshape callback
// (shell/web/display.cpp); a -geometry has nothing to place or size.
WindowGeometry TakeWindowGeometry(int*, char**, int defaultWidth, int defaultHeight) {
    return WindowGeometry{defaultWidth, defaultHeight};
}

void ApplyWindowGeometry(const WindowGeometry& geometry) {
    glutInitWindowSize(geometry.width, geometry.height);
}

void PlaceWindow(const WindowGeometry&, int, int) {}

void WatchWindow() {
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnBlur);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibilityChange);
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_TRUE, OnContextLost);
    ListenToInput();
    FollowTheWindow();
    WatchTouch();
}

WindowNews ReadWindowNews() {
    WindowNews news;
    if (focusLost) {
        news.keyboard.push_back(KeyboardNews{KeyboardNews::Kind::FocusLost});
        focusLost = false;
    }
    const std::vector<KeyboardNews> input = TakeInputNews();
    news.keyboard.insert(news.keyboard.end(), input.begin(), input.end());
    return news;
}

// The browser's C library needs nothing set.
void PrepareProcess() {}

// Nothing but the page closes or destroys its canvas, and there is no X server to lose.
void WatchExitPaths() {}

bool ExitUnderWay() { return ended; }

// The page lives on after the program: the program stops and the page is told.
void EndProgram(int status) {
    if (ended) {
        return;
    }
    Stop();
    EM_ASM(
        {
            if (Module.kestoverEnded) Module.kestoverEnded($0);
        },
        status);
}

void EndIfWindowDestroyed(bool) {}
