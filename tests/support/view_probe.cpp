/*
 * Repeats OpenGL's projection and viewport arithmetic on the CPU from the current context's state.
 */
#include "support/view_probe.h"

#include <GL/freeglut.h>

namespace testing_support {

b2Vec2 ProjectedPixel(b2Vec2 world) {
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The matrix is column-major, so m[12] and m[13] are the translation; z counts as 0 and w as
    // 1.
    const float ndcX = m[0] * world.x + m[4] * world.y + m[12];
    const float ndcY = m[1] * world.x + m[5] * world.y + m[13];
    const float x = viewport[0] + 0.5f * (ndcX + 1.0f) * viewport[2];
    const float y = viewport[1] + 0.5f * (ndcY + 1.0f) * viewport[3];
    // OpenGL counts rows from the bottom, window pixels from the top.
    return b2Vec2(x, glutGet(GLUT_WINDOW_HEIGHT) - y);
}

bool ProjectionIsIdentity() {
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    for (int i = 0; i < 16; ++i) {
        // Indices 0, 5, 10 and 15 form the diagonal.
        if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) {
            return false;
        }
    }
    return true;
}

void LoadIdentityProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
}

}  // namespace testing_support
