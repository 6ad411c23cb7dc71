#include "render/debug_draw.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "render/screen_text.h"

namespace {

constexpr int kCircleSegments = 16;
constexpr float kCircleIncrement = 2.0f * b2_pi / kCircleSegments;
constexpr float kAxisScale = 0.4f;
constexpr int kTextCapacity = 128;
const b2Color kScreenTextColor(0.9f, 0.6f, 0.6f);
const b2Color kWorldTextColor(0.5f, 0.9f, 0.5f);

float drawingScale = 1.0f;

// Vertices of the shared 16-vertex rim, starting at angle 0 and running counter-clockwise. The
// angle is accumulated by repeated addition, as the rim has always been drawn.
void EmitRim(const b2Vec2& center, float radius) {
    float theta = 0.0f;
    for (int i = 0; i < kCircleSegments; ++i) {
        glVertex2f(center.x + radius * cosf(theta), center.y + radius * sinf(theta));
        theta += kCircleIncrement;
    }
}

// Filled shapes show at half colour with half alpha; the outline that follows is opaque. The
// blend function is left set for later drawing that enables blending.
void BeginFill(const b2Color& color) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.5f * color.r, 0.5f * color.g, 0.5f * color.b, 0.5f);
}

// The outline is drawn with blending still on: at alpha 1 the blend writes the colour itself, the
// pixels blending off would write, and the fill and its outline share one blend state, which the
// software renderer otherwise sets up afresh twice per shape.
void BeginOutline(const b2Color& color) { glColor4f(color.r, color.g, color.b, 1.0f); }

void EndSolid() { glDisable(GL_BLEND); }

void EmitVertices(const b2Vec2* vertices, int32 vertexCount) {
    for (int32 i = 0; i < vertexCount; ++i) {
        glVertex2f(vertices[i].x, vertices[i].y);
    }
}

}  // namespace

void SetDrawingScale(float scale) { drawingScale = scale; }

float DrawingScale() { return drawingScale; }

void SetPointSize(float size) { glPointSize(size * drawingScale); }

void DebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    glColor3f(color.r, color.g, color.b);
    glBegin(GL_LINE_LOOP);
    EmitVertices(vertices, vertexCount);
    glEnd();
}

void DebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    BeginFill(color);
    glBegin(GL_TRIANGLE_FAN);
    EmitVertices(vertices, vertexCount);
    glEnd();
    BeginOutline(color);
    glBegin(GL_LINE_LOOP);
    EmitVertices(vertices, vertexCount);
    glEnd();
    EndSolid();
}

void DebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
    glColor3f(color.r, color.g, color.b);
    glBegin(GL_LINE_LOOP);
    EmitRim(center, radius);
    glEnd();
}

void DebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                                const b2Color& color) {
    BeginFill(color);
    glBegin(GL_TRIANGLE_FAN);
    EmitRim(center, radius);
    glEnd();
    BeginOutline(color);
    glBegin(GL_LINE_LOOP);
    EmitRim(center, radius);
    glEnd();

    const b2Vec2 rimPoint = center + radius * axis;
    glBegin(GL_LINES);
    glVertex2f(center.x, center.y);
    glVertex2f(rimPoint.x, rimPoint.y);
    glEnd();
    EndSolid();
}

void DebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
    glColor3f(color.r, color.g, color.b);
    glBegin(GL_LINES);
    glVertex2f(p1.x, p1.y);
    glVertex2f(p2.x, p2.y);
    glEnd();
}

void DebugDraw::DrawTransform(const b2Transform& xf) {
    const b2Vec2 p1 = xf.p;
    glBegin(GL_LINES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex2f(p1.x, p1.y);
    b2Vec2 p2 = p1 + kAxisScale * xf.q.GetXAxis();
    glVertex2f(p2.x, p2.y);

    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex2f(p1.x, p1.y);
    p2 = p1 + kAxisScale * xf.q.GetYAxis();
    glVertex2f(p2.x, p2.y);
    glEnd();
}

void DebugDraw::DrawPoint(const b2Vec2& p, float size, const b2Color& color) {
    SetPointSize(size);
    glBegin(GL_POINTS);
    glColor3f(color.r, color.g, color.b);
    glVertex2f(p.x, p.y);
    glEnd();
    glPointSize(1.0f);
}

void DebugDraw::DrawString(int x, int y, const char* format, ...) {
    char buffer[kTextCapacity];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    screen_text::DrawAtPixel(static_cast<int>(std::lround(static_cast<float>(x) * drawingScale)),
                             static_cast<int>(std::lround(static_cast<float>(y) * drawingScale)),
                             kScreenTextColor, buffer);
}

void DebugDraw::DrawString(const b2Vec2& p, const char* format, ...) {
    char buffer[kTextCapacity];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    screen_text::DrawAtPoint(p, kWorldTextColor, buffer);
}

void DebugDraw::DrawAABB(b2AABB* aabb, const b2Color& color) {
    glColor3f(color.r, color.g, color.b);
    glBegin(GL_LINE_LOOP);
    glVertex2f(aabb->lowerBound.x, aabb->lowerBound.y);
    glVertex2f(aabb->upperBound.x, aabb->lowerBound.y);
    glVertex2f(aabb->upperBound.x, aabb->upperBound.y);
    glVertex2f(aabb->lowerBound.x, aabb->upperBound.y);
    glEnd();
}
