// The calls of freeglut's that the program makes and emscripten's GLUT leaves out, as they act
// on the page's one window, its canvas, and the buffer swap, which tells the page of its first
// picture.
#include <GL/glut.h>
#include <emscripten.h>
#include <emscripten/html5.h>

namespace {

void (*entryCallback)(int state) = nullptr;

EM_BOOL OnPointerCrossing(int eventType, const EmscriptenMouseEvent*, void*) {
    if (entryCallback != nullptr) {
        entryCallback(eventType == EMSCRIPTEN_EVENT_MOUSELEAVE ? GLUT_LEFT : GLUT_ENTERED);
    }
    return EM_FALSE;
}

}  // namespace

// The canvas is the only window, and always the current one.
void glutSetWindow(int) {}

void glutEntryFunc(void (*callback)(int state)) {
    entryCallback = callback;
    emscripten_set_mouseleave_callback("#canvas", nullptr, EM_TRUE, OnPointerCrossing);
    emscripten_set_mouseenter_callback("#canvas", nullptr, EM_TRUE, OnPointerCrossing);
}

// A frame is finished; the first time, the page has its first picture, whether or not the panel
// is drawn in it. The browser shows the canvas when the frame's callback returns.
void glutSwapBuffers() {
    static bool firstDrawn = false;
    if (!firstDrawn) {
        firstDrawn = true;
        EM_ASM({
            if (Module.kestoverFirstFrame) Module.kestoverFirstFrame();
        });
    }
}
