// DebugDraw: the physics library's drawing interface in immediate-mode OpenGL, plus sized
// points, boxes and text. World geometry uses the current matrices; screen text sets up its own
// pixel projection and restores the matrices afterwards.
#pragma once

#include <box2d/box2d.h>

// Device pixels per pixel of the drawing's layout: the places of the text lines, the sizes of
// their fonts and of points are multiplied by it. The shell sets it from the platform's display
// scale at every reshape; 1 on the desktop, and until it is set.
void SetDrawingScale(float scale);
float DrawingScale();

// glPointSize for a point of `size` pixels of the layout, at the drawing scale.
void SetPointSize(float size);

class DebugDraw : public b2Draw {
public:
    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                         const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform& xf) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

    // Text at window pixel (x, y) of the layout, y measured down from the top edge; at most 127
    // characters.
    void DrawString(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // Text at a world point, in the small fixed font.
    void DrawString(const b2Vec2& p, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void DrawAABB(b2AABB* aabb, const b2Color& color);
};
