// The renderer draws into a real window: colours, fills and outlines as they land in pixels, the
// circle's rim where it starts and how it runs, the OpenGL state each operation leaves behind,
// and text placed in window pixels without disturbing the world's matrices.
//
// Index (search for "[SECTION]"):
//   [SECTION] The fixture: a 400-pixel window at 100 pixels per metre
//   [SECTION] Fills and outlines
//   [SECTION] Transforms and points
//   [SECTION] Blending
//   [SECTION] Text
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "render/debug_draw.h"
#include "render/screen_text.h"
#include "support/gl_window.h"
#include "support/image.h"

using testing_support::Channel;
using testing_support::GlWindow;
using testing_support::Image;
using testing_support::IsBlack;
using testing_support::IsScreenText;
using testing_support::Near;
using testing_support::ReadWindow;
using testing_support::Rgb;

namespace {

// 100 pixels per metre: the world square [-2, 2] × [-2, 2] on a 400-pixel window.
constexpr int kSize = 400;
const b2Vec2 kLower(-2.0f, -2.0f);
const b2Vec2 kUpper(2.0f, 2.0f);

const b2Color kColor(1.0f, 0.6f, 0.2f);

//-------------------------------------------------------------------------------------------------
// [SECTION] The fixture: a 400-pixel window at 100 pixels per metre
//-------------------------------------------------------------------------------------------------

class Renderer : public ::testing::Test {
protected:
    Renderer() : window(kSize, kSize, kLower, kUpper) {}

    Rgb PixelAt(const Image& image, b2Vec2 world) const {
        int x = 0;
        int y = 0;
        window.ToPixel(world, &x, &y);
        return image.At(x, y);
    }

    // Whether a pixel of the colour lies within `radius` pixels of the world point.
    bool ColorNear(const Image& image, b2Vec2 world, const b2Color& color, int radius = 1) const {
        int x = 0;
        int y = 0;
        window.ToPixel(world, &x, &y);
        return image.Count([&](const Rgb& p) { return IsColor(p, color); }, x - radius, y - radius,
                           x + radius + 1, y + radius + 1) > 0;
    }

    static bool IsColor(const Rgb& pixel, const b2Color& color, float scale = 1.0f) {
        return Near(pixel, Channel(scale * color.r), Channel(scale * color.g),
                    Channel(scale * color.b));
    }

    GlWindow window;
    DebugDraw draw;
};

//-------------------------------------------------------------------------------------------------
// [SECTION] Fills and outlines
//-------------------------------------------------------------------------------------------------

TEST_F(Renderer, SolidPolygonFillsAtAQuarterOfItsColourAndOutlinesAtFull) {
    const b2Vec2 square[] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    draw.DrawSolidPolygon(square, 4, kColor);
    const Image image = ReadWindow(GL_BACK);

    EXPECT_TRUE(IsColor(PixelAt(image, {0.0f, 0.0f}), kColor, 0.25f));
    EXPECT_TRUE(IsColor(PixelAt(image, {0.5f, -0.5f}), kColor, 0.25f));
    for (const b2Vec2 edge :
         {b2Vec2(0.0f, -1.0f), b2Vec2(1.0f, 0.0f), b2Vec2(0.0f, 1.0f), b2Vec2(-1.0f, 0.0f)}) {
        EXPECT_TRUE(ColorNear(image, edge, kColor)) << edge.x << ", " << edge.y;
    }
    EXPECT_TRUE(IsBlack(PixelAt(image, {1.5f, 1.5f})));
}

TEST_F(Renderer, SolidCircleFillsAtAQuarterOutlinesAtFullAndDrawsItsRadiusAlongTheAxis) {
    struct Case {
        b2Vec2 axis;
    };
    const Case cases[] = {{{1.0f, 0.0f}}, {{0.0f, 1.0f}}, {{-0.6f, -0.8f}}};
    const b2Vec2 center(0.2f, -0.1f);
    const float radius = 1.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis.x << ", " << c.axis.y);
        window.Clear();
        draw.DrawSolidCircle(center, radius, c.axis, kColor);
        const Image image = ReadWindow(GL_BACK);

        // The radius line runs from the centre to the rim along the axis, not the other way.
        for (const float along : {0.2f, 0.5f, 0.9f}) {
            EXPECT_TRUE(ColorNear(image, center + along * radius * c.axis, kColor)) << along;
            EXPECT_TRUE(IsColor(PixelAt(image, center - along * radius * c.axis), kColor, 0.25f))
                << along;
        }
        const b2Vec2 side(-c.axis.y, c.axis.x);
        EXPECT_TRUE(IsColor(PixelAt(image, center + 0.5f * radius * side), kColor, 0.25f));
        EXPECT_TRUE(ColorNear(image, center + radius * side, kColor, 3));
        EXPECT_TRUE(IsBlack(PixelAt(image, center + 1.1f * radius * side)));
    }
}

// The vertices OpenGL was given, in window coordinates, read back in feedback mode: one list per
// primitive (a line, or one triangle of a fan).
std::vector<std::vector<b2Vec2>> FeedbackPrimitives(const std::function<void()>& drawing) {
    std::vector<GLfloat> buffer(8192);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    drawing();
    const GLint count = glRenderMode(GL_RENDER);

    std::vector<std::vector<b2Vec2>> primitives;
    for (GLint at = 0; at < count;) {
        const GLfloat token = buffer[at++];
        int vertices = 0;
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            vertices = 2;
        } else if (token == GL_POLYGON_TOKEN) {
            vertices = static_cast<int>(buffer[at++]);
        } else if (token == GL_POINT_TOKEN) {
            vertices = 1;
        }
        std::vector<b2Vec2> primitive;
        for (int i = 0; i < vertices; ++i, at += 2) {
            primitive.emplace_back(buffer[at], buffer[at + 1]);
        }
        primitives.push_back(primitive);
    }
    return primitives;
}

TEST_F(Renderer, CircleRimStartsOnTheXAxisAndRunsCounterClockwiseThroughSixteenVertices) {
    const b2Vec2 center(0.25f, -0.5f);
    const float radius = 1.0f;
    // Window coordinates from the bottom-left, as feedback reports them: 100 pixels per metre.
    auto toWindow = [](b2Vec2 world) { return 100.0f * (world - kLower); };

    const auto outline = FeedbackPrimitives([&] { draw.DrawCircle(center, radius, kColor); });
    ASSERT_EQ(outline.size(), 16u);
    std::vector<b2Vec2> rim;
    for (const auto& line : outline) {
        ASSERT_EQ(line.size(), 2u);
        rim.push_back(line[0]);
    }
    // A closed loop: each line starts where the previous one ended, the last ends at the first.
    for (size_t k = 0; k < 16; ++k) {
        EXPECT_NEAR(outline[k][1].x, rim[(k + 1) % 16].x, 1e-3f);
        EXPECT_NEAR(outline[k][1].y, rim[(k + 1) % 16].y, 1e-3f);
    }
    const b2Vec2 first = toWindow(center + b2Vec2(radius, 0.0f));
    const b2Vec2 fifth = toWindow(center + b2Vec2(0.0f, radius));
    EXPECT_NEAR(rim[0].x, first.x, 1e-3f);
    EXPECT_NEAR(rim[0].y, first.y, 1e-3f);
    EXPECT_NEAR(rim[4].x, fifth.x, 1e-3f);
    EXPECT_NEAR(rim[4].y, fifth.y, 1e-3f);
    for (size_t k = 0; k < 16; ++k) {
        const float angle = static_cast<float>(k) * 2.0f * b2_pi / 16.0f;
        const b2Vec2 expected = toWindow(center + radius * b2Vec2(cosf(angle), sinf(angle)));
        EXPECT_NEAR(rim[k].x, expected.x, 1e-2f) << k;
        EXPECT_NEAR(rim[k].y, expected.y, 1e-2f) << k;
    }

    // The solid circle fans out from the first rim vertex, with no vertex at the centre, then
    // outlines the same rim and adds the radius line from the centre.
    const auto solid = FeedbackPrimitives(
        [&] { draw.DrawSolidCircle(center, radius, b2Vec2(1.0f, 0.0f), kColor); });
    ASSERT_EQ(solid.size(), 14u + 16u + 1u);
    for (size_t t = 0; t < 14; ++t) {
        ASSERT_EQ(solid[t].size(), 3u);
        bool pivotShared = false;
        for (const b2Vec2 vertex : solid[t]) {
            pivotShared = pivotShared || (std::fabs(vertex.x - rim[0].x) < 1e-3f &&
                                          std::fabs(vertex.y - rim[0].y) < 1e-3f);
            EXPECT_GT((vertex - toWindow(center)).Length(), 99.0f) << "triangle " << t;
        }
        EXPECT_TRUE(pivotShared) << "triangle " << t;
    }
    for (size_t k = 0; k < 16; ++k) {
        EXPECT_NEAR(solid[14 + k][0].x, rim[k].x, 1e-3f) << k;
        EXPECT_NEAR(solid[14 + k][0].y, rim[k].y, 1e-3f) << k;
    }
    const auto& radiusLine = solid.back();
    EXPECT_NEAR(radiusLine[0].x, toWindow(center).x, 1e-3f);
    EXPECT_NEAR(radiusLine[0].y, toWindow(center).y, 1e-3f);
    EXPECT_NEAR(radiusLine[1].x, first.x, 1e-3f);
    EXPECT_NEAR(radiusLine[1].y, first.y, 1e-3f);
}

TEST_F(Renderer, OutlinesLeaveTheirInsideEmpty) {
    const b2Vec2 triangle[] = {{-1.5f, -1.0f}, {1.5f, -1.0f}, {0.0f, 1.5f}};
    b2AABB box;
    box.lowerBound.Set(-1.0f, -0.5f);
    box.upperBound.Set(1.2f, 1.0f);
    struct Case {
        const char* name;
        std::function<void(DebugDraw&)> drawing;
        std::vector<b2Vec2> onOutline;
    };
    const Case cases[] = {
        {"polygon",
         [&](DebugDraw& d) { d.DrawPolygon(triangle, 3, kColor); },
         {{0.0f, -1.0f}, {0.75f, 0.25f}, {-0.75f, 0.25f}}},
        {"circle",
         [](DebugDraw& d) { d.DrawCircle(b2Vec2(0.0f, 0.0f), 1.0f, kColor); },
         {{1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}, {0.0f, -1.0f}}},
        {"box",
         [&](DebugDraw& d) { d.DrawAABB(&box, kColor); },
         {{0.0f, -0.5f}, {1.2f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}}},
        {"segment",
         [](DebugDraw& d) {
             d.DrawSegment({-1.0f, 0.5f}, {1.0f, -0.5f}, kColor);
         },
         {{-1.0f, 0.5f}, {0.0f, 0.0f}, {0.98f, -0.49f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.Clear();
        c.drawing(draw);
        const Image image = ReadWindow(GL_BACK);
        for (const b2Vec2 point : c.onOutline) {
            EXPECT_TRUE(ColorNear(image, point, kColor)) << point.x << ", " << point.y;
        }
        EXPECT_TRUE(IsBlack(PixelAt(image, {0.1f, 0.3f})));
        EXPECT_EQ(image.Count([](const Rgb& p) { return !IsBlack(p) && !IsColor(p, kColor); }), 0);
    }
}

TEST_F(Renderer, NoVerticesDrawNothing) {
    const b2Vec2 unused[] = {{0.0f, 0.0f}};
    draw.DrawPolygon(unused, 0, kColor);
    draw.DrawSolidPolygon(unused, 0, kColor);
    draw.DrawSolidPolygon(unused, -1, kColor);
    const Image image = ReadWindow(GL_BACK);
    EXPECT_EQ(image.Count(IsBlack), image.width * image.height);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Transforms and points
//-------------------------------------------------------------------------------------------------

TEST_F(Renderer, TransformDrawsARedXAxisAndAGreenYAxisOfFortyCentimetres) {
    const b2Color red(1.0f, 0.0f, 0.0f);
    const b2Color green(0.0f, 1.0f, 0.0f);
    for (const float angle : {0.0f, 0.5f, b2_pi / 2.0f}) {
        SCOPED_TRACE(testing::Message() << "angle " << angle);
        window.Clear();
        const b2Transform transform(b2Vec2(-0.5f, 0.3f), b2Rot(angle));
        draw.DrawTransform(transform);
        const Image image = ReadWindow(GL_BACK);

        const b2Vec2 xAxis = transform.q.GetXAxis();
        const b2Vec2 yAxis = transform.q.GetYAxis();
        for (const float along : {0.1f, 0.2f, 0.35f}) {
            EXPECT_TRUE(ColorNear(image, transform.p + along * xAxis, red)) << along;
            EXPECT_TRUE(ColorNear(image, transform.p + along * yAxis, green)) << along;
        }
        // Each axis ends at 0.4 m.
        EXPECT_FALSE(ColorNear(image, transform.p + 0.45f * xAxis, red, 2));
        EXPECT_FALSE(ColorNear(image, transform.p + 0.45f * yAxis, green, 2));
        EXPECT_FALSE(ColorNear(image, transform.p - 0.1f * xAxis, red, 2));
        EXPECT_FALSE(ColorNear(image, transform.p - 0.1f * yAxis, green, 2));
    }
}

TEST_F(Renderer, PointHasTheGivenSizeAndLeavesThePointSizeAtOne) {
    const b2Color blue(0.2f, 0.4f, 1.0f);
    glPointSize(7.0f);
    draw.DrawPoint(b2Vec2(-1.0f, -1.0f), 4.0f, blue);
    GLfloat size = 0.0f;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 1.0f);

    // A point drawn straight after with OpenGL covers one pixel.
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_POINTS);
    glVertex2f(1.005f, 1.005f);
    glEnd();

    const Image image = ReadWindow(GL_BACK);
    EXPECT_EQ(image.Count([&](const Rgb& p) { return IsColor(p, blue); }), 16);
    EXPECT_EQ(image.Count([](const Rgb& p) { return Near(p, 255, 255, 255); }), 1);
    EXPECT_TRUE(ColorNear(image, {-1.0f, -1.0f}, blue));
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Blending
//-------------------------------------------------------------------------------------------------

TEST_F(Renderer, SolidShapesLeaveBlendingOffWithTheAlphaBlendFunction) {
    struct Case {
        const char* name;
        std::function<void(DebugDraw&)> drawing;
    };
    const b2Vec2 triangle[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    const Case cases[] = {
        {"polygon", [&](DebugDraw& d) { d.DrawSolidPolygon(triangle, 3, kColor); }},
        {"circle",
         [](DebugDraw& d) {
             d.DrawSolidCircle({0.0f, 0.0f}, 1.0f, {1.0f, 0.0f}, kColor);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        c.drawing(draw);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        GLint source = 0;
        GLint destination = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        EXPECT_EQ(source, GL_SRC_ALPHA);
        EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
        // The outline colour stays current, opaque.
        GLfloat current[4];
        glGetFloatv(GL_CURRENT_COLOR, current);
        EXPECT_FLOAT_EQ(current[0], kColor.r);
        EXPECT_FLOAT_EQ(current[1], kColor.g);
        EXPECT_FLOAT_EQ(current[2], kColor.b);
        EXPECT_FLOAT_EQ(current[3], 1.0f);
    }
}

// Overlapping solid shapes over a fill land on exactly the pixels of the drawing written out with
// blending switched off for each outline: the outline's opaque colour blended at alpha 1 is the
// colour itself.
TEST_F(Renderer, SolidShapesDrawThePixelsOfOpaqueOutlines) {
    const b2Vec2 square[] = {{-1.5f, -1.0f}, {0.5f, -1.2f}, {0.7f, 0.9f}, {-1.3f, 0.6f}};
    const b2Vec2 center(0.4f, 0.1f);
    const float radius = 0.9f;
    const b2Vec2 axis(0.6f, 0.8f);
    const b2Color fillColor(0.3f, 0.7f, 0.9f);
    auto background = [&] {
        window.Clear();
        glColor3f(0.2f, 0.4f, 0.6f);
        glRectf(-2.0f, -2.0f, 0.0f, 2.0f);
    };
    // The shapes as their drawing is specified, in plain OpenGL.
    auto fill = [](const b2Color& c) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(0.5f * c.r, 0.5f * c.g, 0.5f * c.b, 0.5f);
    };
    auto outline = [](const b2Color& c) {
        glDisable(GL_BLEND);
        glColor4f(c.r, c.g, c.b, 1.0f);
    };
    auto rim = [&] {
        float theta = 0.0f;
        for (int i = 0; i < 16; ++i) {
            glVertex2f(center.x + radius * cosf(theta), center.y + radius * sinf(theta));
            theta += 2.0f * b2_pi / 16.0f;
        }
    };
    background();
    fill(kColor);
    glBegin(GL_TRIANGLE_FAN);
    for (const b2Vec2& v : square) {
        glVertex2f(v.x, v.y);
    }
    glEnd();
    outline(kColor);
    glBegin(GL_LINE_LOOP);
    for (const b2Vec2& v : square) {
        glVertex2f(v.x, v.y);
    }
    glEnd();
    fill(fillColor);
    glBegin(GL_TRIANGLE_FAN);
    rim();
    glEnd();
    outline(fillColor);
    glBegin(GL_LINE_LOOP);
    rim();
    glEnd();
    glBegin(GL_LINES);
    glVertex2f(center.x, center.y);
    glVertex2f(center.x + radius * axis.x, center.y + radius * axis.y);
    glEnd();
    const Image expected = ReadWindow(GL_BACK);

    background();
    draw.DrawSolidPolygon(square, 4, kColor);
    draw.DrawSolidCircle(center, radius, axis, fillColor);
    const Image drawn = ReadWindow(GL_BACK);

    int differing = 0;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) {
            const Rgb p = drawn.At(x, y);
            const Rgb q = expected.At(x, y);
            differing += p.r != q.r || p.g != q.g || p.b != q.b ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
}

using Matrix = std::array<GLfloat, 16>;

Matrix ReadMatrix(GLenum which) {
    Matrix matrix;
    glGetFloatv(which, matrix.data());
    return matrix;
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Text
//-------------------------------------------------------------------------------------------------

// The rows and columns that text pixels occupy; empty (first > last) when there are none.
struct Extent {
    int left = 1 << 20;
    int right = -1;
    int top = 1 << 20;
    int bottom = -1;
};

Extent ExtentOf(const Image& image, const std::function<bool(const Rgb&)>& matches) {
    Extent extent;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (matches(image.At(x, y))) {
                extent.left = std::min(extent.left, x);
                extent.right = std::max(extent.right, x);
                extent.top = std::min(extent.top, y);
                extent.bottom = std::max(extent.bottom, y);
            }
        }
    }
    return extent;
}

TEST_F(Renderer, ScreenTextSitsOnItsPixelBaselineAndRestoresTheWorldMatrices) {
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0.5f, 0.0f, 0.0f);
    // The shell leaves the projection selected after a reshape.
    glMatrixMode(GL_PROJECTION);
    const Matrix projection = ReadMatrix(GL_PROJECTION_MATRIX);
    const Matrix modelView = ReadMatrix(GL_MODELVIEW_MATRIX);

    draw.DrawString(40, 120, "HELLO %d", 42);

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(ReadMatrix(GL_PROJECTION_MATRIX), projection);
    EXPECT_EQ(ReadMatrix(GL_MODELVIEW_MATRIX), modelView);

    // World geometry drawn next is still placed by the world projection (and the model-view).
    const b2Color white(1.0f, 1.0f, 1.0f);
    draw.DrawPoint(b2Vec2(0.5f, -1.0f), 3.0f, white);

    const Image image = ReadWindow(GL_BACK);
    EXPECT_TRUE(ColorNear(image, b2Vec2(1.0f, -1.0f), white));
    EXPECT_EQ(image.Count([&](const Rgb& p) { return IsColor(p, white); }), 9);

    // No descenders in the text: its lowest pixels lie on the row just above the baseline.
    const Extent text = ExtentOf(image, IsScreenText);
    ASSERT_GE(text.right, 0) << "no text drawn";
    EXPECT_NEAR(text.bottom, 119, 1);
    EXPECT_GE(text.top, 120 - 18);
    EXPECT_NEAR(text.left, 40, 3);
}

TEST_F(Renderer, WorldTextStartsAtItsWorldPoint) {
    draw.DrawString(b2Vec2(-1.0f, 0.5f), "AB%s", "CD");
    const Image image = ReadWindow(GL_BACK);
    const Extent text = ExtentOf(image, [](const Rgb& p) { return Near(p, 128, 230, 128); });
    ASSERT_GE(text.right, 0) << "no text drawn";
    int x = 0;
    int y = 0;
    window.ToPixel(b2Vec2(-1.0f, 0.5f), &x, &y);
    EXPECT_NEAR(text.left, x, 2);
    EXPECT_NEAR(text.bottom, y - 1, 2);
    // Four characters of the fixed 8-pixel font.
    EXPECT_NEAR(text.right - text.left, 4 * 8 - 2, 2);
}

// Text longer than the 127 characters the renderer formats is cut at 127, on both overloads.
TEST(RendererText, LongTextIsCutAt127Characters) {
    GlWindow window(1100, 60, b2Vec2(0.0f, 0.0f), b2Vec2(1100.0f, 60.0f));
    DebugDraw draw;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> drawing;
        std::function<bool(const Rgb&)> isText;
    };
    const Case cases[] = {
        {"screen", [&](const std::string& text) { draw.DrawString(2, 30, "%s", text.c_str()); },
         IsScreenText},
        {"world",
         [&](const std::string& text) { draw.DrawString(b2Vec2(2.0f, 30.0f), "%s", text.c_str()); },
         [](const Rgb& p) { return Near(p, 128, 230, 128); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rightEdge = [&](size_t length) {
            window.Clear();
            c.drawing(std::string(length, 'i'));
            return ExtentOf(ReadWindow(GL_BACK), c.isText).right;
        };
        const int at126 = rightEdge(126);
        const int at127 = rightEdge(127);
        EXPECT_GT(at127, at126);
        EXPECT_EQ(rightEdge(128), at127);
        EXPECT_EQ(rightEdge(400), at127);
    }
}

// A line drawn from the text cache's image of it lands on the same pixels as the same line drawn
// character by character: wherever the raster position falls within a pixel, over a fill with
// blending on (as the demo leaves it) and off, past the edge of a viewport narrower than the window
// (as the panel makes it), in both fonts and in the raster colour; and the raster position moves on
// as far. The first drawing of a line is by character; the second makes the image and draws from
// it; the third draws from the image alone.
TEST(RendererText, CachedLinesDrawTheSamePixelsAsCharacterByCharacter) {
    constexpr int kWidth = 640;
    constexpr int kHeight = 90;
    GlWindow window(kWidth, kHeight, b2Vec2(0.0f, 0.0f), b2Vec2(kWidth, kHeight));
    struct Case {
        const char* name;
        void* font;
        const char* text;
        int viewportWidth;  // the pixel projection spans the whole window
        int viewportHeight;
        int x, y;
        b2Color color;
        bool blending;
    };
    const b2Color screenColor(0.9f, 0.6f, 0.6f);
    const Case cases[] = {
        {"whole window, no blending", GLUT_BITMAP_HELVETICA_18, "Kestover", kWidth, kHeight, 5, 25,
         screenColor, false},
        {"x within a pixel", GLUT_BITMAP_HELVETICA_18,
         "Keys: a/s/d = left/brake/right, 4 = toggle 4wd, f = toggle follow car", 553, kHeight, 5,
         50, screenColor, true},
        {"y within a pixel, past the viewport", GLUT_BITMAP_HELVETICA_18,
         "step [ave] (max) =  1.23 [  4.56] (  7.89) gjpqy|_~", 233, 61, 7, 75, screenColor, true},
        {"small font", GLUT_BITMAP_8_BY_13, "bodies/contacts/joints = 12/34/5", 611, kHeight, 3, 30,
         b2Color(0.5f, 0.9f, 0.5f), true},
        {"spaces", GLUT_BITMAP_HELVETICA_18, "   ", kWidth, kHeight, 5, 25, screenColor, true},
    };
    struct Drawn {
        Image image;
        std::array<GLfloat, 4> rasterAfter;
    };
    auto render = [&](const Case& c, void (*drawing)(void*, const char*)) {
        window.Clear();
        glColor3f(0.2f, 0.4f, 0.6f);
        glRectf(0.0f, 0.0f, kWidth / 2.0f, kHeight);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (c.blending) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        glViewport(0, 0, c.viewportWidth, c.viewportHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(0, kWidth, kHeight, 0);
        glColor3f(c.color.r, c.color.g, c.color.b);
        glRasterPos2i(c.x, c.y);
        drawing(c.font, c.text);
        Drawn drawn{ReadWindow(GL_BACK), {}};
        glGetFloatv(GL_CURRENT_RASTER_POSITION, drawn.rasterAfter.data());
        return drawn;
    };
    auto samePixels = [](const Image& a, const Image& b) {
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                const Rgb p = a.At(x, y);
                const Rgb q = b.At(x, y);
                if (p.r != q.r || p.g != q.g || p.b != q.b) {
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") " << p.r << "," << p.g << "," << p.b
                           << " vs " << q.r << "," << q.g << "," << q.b;
                }
            }
        }
        return ::testing::AssertionSuccess();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn byCharacter = render(c, screen_text::DrawByCharacter);
        for (const char* drawing : {"first", "second", "third"}) {
            SCOPED_TRACE(drawing);
            const Drawn cached = render(c, screen_text::DrawFromCache);
            EXPECT_TRUE(samePixels(cached.image, byCharacter.image));
            EXPECT_NEAR(cached.rasterAfter[0], byCharacter.rasterAfter[0], 1e-3f);
            EXPECT_EQ(cached.rasterAfter[1], byCharacter.rasterAfter[1]);
        }
    }
}

}  // namespace
