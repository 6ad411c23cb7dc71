#include "shell/panel.h"

#include <GL/freeglut.h>

namespace panel {

namespace {
int windowWidth = 0;
int windowHeight = 0;
void (*shellReshape)(int, int) = nullptr;

void OnReshape(int w, int h) {
    windowWidth = w;
    windowHeight = h;
    if (shellReshape) {
        shellReshape(w, h);
    }
}
}  // namespace

void SetReshapeFunc(void (*function)(int, int)) {
    shellReshape = function;
    glutReshapeFunc(OnReshape);
}

void SetKeyboardFunc(void (*function)(unsigned char, int, int)) { glutKeyboardFunc(function); }
void SetSpecialFunc(void (*function)(int, int, int)) { glutSpecialFunc(function); }
void SetMouseFunc(void (*function)(int, int, int, int)) { glutMouseFunc(function); }

void Create(int, const Bindings&) {
    windowWidth = glutGet(GLUT_WINDOW_WIDTH);
    windowHeight = glutGet(GLUT_WINDOW_HEIGHT);
}

void GetViewportArea(int32* x, int32* y, int32* w, int32* h) {
    *x = 0;
    *y = 0;
    *w = windowWidth;
    *h = windowHeight;
}

void Draw() {}

}  // namespace panel
