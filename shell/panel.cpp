#include "shell/panel.h"

#include <GL/freeglut.h>

namespace panel {

namespace {
int windowWidth = 0;
int windowHeight = 0;
void (*shellReshape)(int, int) = nullptr;
void (*shellKeyboard)(unsigned char, int, int) = nullptr;
void (*shellKeyboardUp)(unsigned char, int, int) = nullptr;
void (*shellSpecial)(int, int, int) = nullptr;
void (*shellMouse)(int, int, int, int) = nullptr;
void (*shellMotion)(int, int) = nullptr;
}  // namespace

void SetReshapeFunc(void (*function)(int, int)) { shellReshape = function; }
void SetKeyboardFunc(void (*function)(unsigned char, int, int)) { shellKeyboard = function; }
void SetSpecialFunc(void (*function)(int, int, int)) { shellSpecial = function; }
void SetMouseFunc(void (*function)(int, int, int, int)) { shellMouse = function; }
void SetMotionFunc(void (*function)(int, int)) { shellMotion = function; }
void SetKeyboardUpFunc(void (*function)(unsigned char, int, int)) { shellKeyboardUp = function; }

void HandleReshape(int w, int h) {
    windowWidth = w;
    windowHeight = h;
    if (shellReshape) shellReshape(w, h);
}
void HandleKeyboard(unsigned char key, int x, int y) {
    if (shellKeyboard) shellKeyboard(key, x, y);
}
void HandleKeyboardUp(unsigned char key, int x, int y) {
    if (shellKeyboardUp) shellKeyboardUp(key, x, y);
}
void HandleSpecial(int key, int x, int y) {
    if (shellSpecial) shellSpecial(key, x, y);
}
void HandleSpecialUp(int, int, int) {}
void HandleMouse(int button, int state, int x, int y) {
    if (shellMouse) shellMouse(button, state, x, y);
}
void HandleMotion(int x, int y) {
    if (shellMotion) shellMotion(x, y);
}
void HandlePassiveMotion(int, int) {}

void Create(int window, const Bindings&) {
    glutSetWindow(window);
    windowWidth = glutGet(GLUT_WINDOW_WIDTH);
    windowHeight = glutGet(GLUT_WINDOW_HEIGHT);
    glutReshapeFunc(HandleReshape);
    glutKeyboardFunc(HandleKeyboard);
    glutKeyboardUpFunc(HandleKeyboardUp);
    glutSpecialFunc(HandleSpecial);
    glutSpecialUpFunc(HandleSpecialUp);
    glutMouseFunc(HandleMouse);
    glutMotionFunc(HandleMotion);
    glutPassiveMotionFunc(HandlePassiveMotion);
}

void GetViewportArea(int32* x, int32* y, int32* w, int32* h) {
    *x = 0;
    *y = 0;
    *w = windowWidth;
    *h = windowHeight;
}

void Draw() {}

}  // namespace panel
