/*
 * Opens windows on the private display, maps world coordinates to their pixels and reads the
 * pixels back. Tests either make a bare GlWindow, which initialises GLUT on first use, or start
 * the whole shell through StartShellForTest. Both pump events before returning, so that the window
 * is mapped by the time a test draws or reads. ReadWindow works on whichever window is current.
 */
#include "support/gl_window.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "shell/leak_check.h"
#include "shell/shell.h"
#include "support/private_display.h"
#include "support/shell_input.h"

namespace testing_support {

namespace {

// Kept writable and alive for the whole process, because glutInit takes the count by pointer and
// may edit the argument list.
int argumentCount = 1;
char programName[] = "kestover-test";
char* arguments[] = {programName, nullptr};

void InitWindowingOnce() {
    static bool initialised = false;
    if (!initialised) {
        initialised = true;
        // Has to precede glutInit, which connects to the display. The flag is there because
        // freeglut treats a second glutInit as a fatal error.
        UsePrivateDisplay();
        glutInit(&argumentCount, arguments);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
        // Leave the loop's return to the test rather than ending the process on a close.
        glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    }
}

}  // namespace

GlWindow::GlWindow(int width, int height, b2Vec2 lower, b2Vec2 upper)
    : m_width(width), m_height(height), m_lower(lower), m_upper(upper) {
    InitWindowingOnce();
    glutInitWindowSize(width, height);
    m_id = glutCreateWindow("drawing test");
    CheckLeaksBeforeGraphicsTeardown();
    // freeglut refuses to run its event loop for a window without a display callback, so an empty
    // one is set before pumping.
    glutDisplayFunc([] {});
    PumpEvents(50);
    Clear();
}

void GlWindow::Clear() {
    glutSetWindow(m_id);
    glViewport(0, 0, m_width, m_height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(m_lower.x, m_upper.x, m_lower.y, m_upper.y);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void GlWindow::ToPixel(b2Vec2 world, int* x, int* y) const {
    // World y grows upwards and pixel y downwards, hence 1 - v below. In a 64 by 64 window over
    // (-60, -10) to (130, 30), the point (35, 10) gives u = v = 0.5 and pixel (32, 32). A point on
    // the right or lower edge lands one past the last pixel.
    const float u = (world.x - m_lower.x) / (m_upper.x - m_lower.x);
    const float v = (world.y - m_lower.y) / (m_upper.y - m_lower.y);
    *x = static_cast<int>(u * m_width);
    *y = static_cast<int>((1.0f - v) * m_height);
}

Image ReadWindow(GLenum buffer) {
    glFinish();
    Image image;
    image.width = glutGet(GLUT_WINDOW_WIDTH);
    image.height = glutGet(GLUT_WINDOW_HEIGHT);
    std::vector<unsigned char> raw(static_cast<size_t>(image.width) * image.height * 4);
    glReadBuffer(buffer);
    // Rows without padding, as the index arithmetic below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        // OpenGL's rows run from the bottom; the image's from the top.
        const unsigned char* row =
            raw.data() + static_cast<size_t>(image.height - 1 - y) * image.width * 4;
        for (int x = 0; x < image.width; ++x) {
            image.pixels[static_cast<size_t>(y) * image.width + x] = {row[4 * x], row[4 * x + 1],
                                                                      row[4 * x + 2]};
        }
    }
    return image;
}

void PumpEvents(int milliseconds) {
    // The condition never holds, so only the time limit ends the pumping.
    PumpUntil([] { return false; }, milliseconds);
}

void StartShellForTest(const char* geometry, FramePacing pacing) {
    UsePrivateDisplay();
    if (geometry == nullptr) {
        StartShell(&argumentCount, arguments, pacing);
    } else {
        // As a user's command line gives it; the shell takes the option out.
        char option[] = "-geometry";
        char size[32];
        // Copied into a writable buffer; text beyond 31 characters is cut off.
        std::snprintf(size, sizeof size, "%s", geometry);
        // A local count, so that the shell's removal of the option doesn't alter the shared one.
        int count = 3;
        char* withGeometry[] = {programName, option, size, nullptr};
        StartShell(&count, withGeometry, pacing);
    }
    PumpEvents(100);
}

}  // namespace testing_support
