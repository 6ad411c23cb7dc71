// The control panel docked on the right edge of the main window, and the routing of the main
// window's events through it: the panel sees reshapes, keys and mouse buttons first and decides
// whether the shell's callbacks get them.
#pragma once

#include <box2d/box2d.h>

#include "shell/settings.h"

namespace panel {

// The shell's variables that the controls read and write directly, and the button actions.
struct Bindings {
    Settings* settings;
    float* hz;
    int32* testSelection;
    void (*pause)(int id);
    void (*singleStep)(int id);
    void (*restart)(int id);
    void (*exit)(int code);
};

// The shell's callbacks for the main window; the panel installs its own handlers and forwards.
void SetReshapeFunc(void (*function)(int w, int h));
void SetKeyboardFunc(void (*function)(unsigned char key, int x, int y));
void SetSpecialFunc(void (*function)(int key, int x, int y));
void SetMouseFunc(void (*function)(int button, int state, int x, int y));

// Builds the panel in the given window, bound to the shell's variables.
void Create(int window, const Bindings& bindings);

// The part of the window left to the world view, in pixels from the bottom-left corner.
void GetViewportArea(int32* x, int32* y, int32* w, int32* h);

// Draws the panel over the frame; every OpenGL state it touches is restored.
void Draw();

}  // namespace panel
