// The desktop's display: one device pixel per pixel of the layout, and frames paced by the
// windowing library's timer.
#include <GL/freeglut.h>

#include "shell/platform.h"

float DisplayScale() { return 1.0f; }

void AskForFrameTick(int framesPerSecond, void (*tick)(int)) {
    glutTimerFunc(static_cast<unsigned>(1000 / framesPerSecond), tick, 0);
}
