// The floor the side by side benchmark measures against: a GLUT program with a window of the
// program's size and display mode that only clears and swaps, on a 16 ms timer as the program's.
#include <GL/freeglut.h>

namespace {

constexpr int kFramePeriodMs = 16;

void Display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

void Tick(int) {
    glutPostRedisplay();
    glutTimerFunc(kFramePeriodMs, Tick, 0);
}

}  // namespace

int main(int argc, char** argv) {
    glutInitWindowSize(1280, 720);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutCreateWindow("empty frame");
    glutDisplayFunc(Display);
    glutTimerFunc(kFramePeriodMs, Tick, 0);
    glutMainLoop();
    return 0;
}
