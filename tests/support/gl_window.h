// Real windows on the test's private display, for tests that draw with OpenGL in this process
// and read the pixels back.
#pragma once

#include <GL/gl.h>
#include <box2d/box2d.h>

#include "shell/shell.h"
#include "support/image.h"

namespace testing_support {

// A plain window of the given size with the world rectangle [lower, upper] mapped onto all of it.
class GlWindow {
public:
    GlWindow(int width, int height, b2Vec2 lower, b2Vec2 upper);
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Clears to black and resets both matrices to the world view.
    void Clear();
    // Window pixel (from the top-left) under a world point.
    void ToPixel(b2Vec2 world, int* x, int* y) const;
    int id() const { return m_id; }

private:
    int m_id;
    int m_width, m_height;
    b2Vec2 m_lower, m_upper;
};

// Reads the whole current window from the given buffer (GL_BACK before a swap, GL_FRONT after).
Image ReadWindow(GLenum buffer);

// Processes the windowing library's pending events for a while (mapping, reshapes, input).
void PumpEvents(int milliseconds);

// Starts the real shell on the private display, by default with frames driven by the caller, and
// waits until its window is mapped. The pumping may run a frame or two. A geometry such as
// "400x200" sizes the window as the command line would; tests whose subject is not the picture
// draw less so. With the timer's pacing, as the program runs, pumping the windowing library's
// events runs the frames and whatever the timer does between them.
void StartShellForTest(const char* geometry = nullptr, FramePacing pacing = FramePacing::Manual);

}  // namespace testing_support
