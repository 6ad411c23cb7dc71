// Screen text in the browser, where the windowing library has no bitmap fonts and WebGL's
// emulation of OpenGL no raster position and no bitmaps. A line starts where OpenGL would put the
// raster position, and its characters are textured quads from a font atlas of the module's own:
// ImGui's font at the pixel sizes of the desktop's fonts times the drawing's scale, in the colour
// the desktop's line has.
#include "render/screen_text.h"

#include <GL/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "render/debug_draw.h"

namespace screen_text {

namespace {

constexpr float kScreenFontPixels = 18.0f;   // as the desktop's Helvetica 18
constexpr float kPointFontPixels = 13.0f;    // as its 8 × 13
constexpr float kSmallestTextShrink = 0.5f;  // a screen line too wide for the view, at the least

struct Fonts {
    ImFontAtlas atlas;
    ImFont* screen = nullptr;
    ImFont* point = nullptr;
    GLuint texture = 0;
    float scale = 0.0f;  // the drawing's scale the glyphs were made at
};

int noteWidth = 0;
int noteHeight = 0;

// Made at the first line, with the GL context current, and made again when the drawing's scale
// has changed since; it lives as long as the page.
Fonts& TheFonts() {
    static Fonts* fonts = nullptr;
    const float scale = DrawingScale();
    if (fonts != nullptr && fonts->scale == scale) {
        return *fonts;
    }
    if (fonts != nullptr) {
        glDeleteTextures(1, &fonts->texture);
        delete fonts;
    }
    fonts = new Fonts;
    fonts->scale = scale;
    // On whole pixels, as bitmap text is, and with the strokes' edges brightened towards the
    // solid colour a bitmap has.
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    config.RasterizerMultiply = 1.5f;
    config.SizePixels = kScreenFontPixels * scale;
    fonts->screen = fonts->atlas.AddFontDefault(&config);
    config.SizePixels = kPointFontPixels * scale;
    fonts->point = fonts->atlas.AddFontDefault(&config);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    fonts->atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    glGenTextures(1, &fonts->texture);
    glBindTexture(GL_TEXTURE_2D, fonts->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    fonts->atlas.ClearTexData();
    return *fonts;
}

// A 4 × 4 matrix in OpenGL's order, column after column.
struct Matrix {
    float m[16];
};

Matrix Product(const Matrix& a, const Matrix& b) {
    Matrix product{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            for (int k = 0; k < 4; ++k) {
                product.m[column * 4 + row] += a.m[k * 4 + row] * b.m[column * 4 + k];
            }
        }
    }
    return product;
}

// The window pixel OpenGL makes the raster position of, through the matrices and the viewport;
// false where OpenGL would mark it invalid (outside the view volume) and draw no text.
bool RasterPosition(const Matrix& transform, float x, float y, float* windowX, float* windowY) {
    const float* m = transform.m;
    const float clipX = m[0] * x + m[4] * y + m[12];
    const float clipY = m[1] * x + m[5] * y + m[13];
    const float clipZ = m[2] * x + m[6] * y + m[14];
    const float clipW = m[3] * x + m[7] * y + m[15];
    if (!(std::fabs(clipX) <= clipW && std::fabs(clipY) <= clipW && std::fabs(clipZ) <= clipW)) {
        return false;
    }
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    *windowX = static_cast<float>(viewport[0]) +
               (clipX / clipW + 1.0f) * 0.5f * static_cast<float>(viewport[2]);
    *windowY = static_cast<float>(viewport[1]) +
               (clipY / clipW + 1.0f) * 0.5f * static_cast<float>(viewport[3]);
    return true;
}

// The characters with their baseline's start on the window pixel, in the whole window: text is
// not clipped to the world's viewport, as bitmaps are not. `shrink` below 1 draws them smaller,
// smoothed. Every state it sets is put back.
void DrawGlyphs(ImFont* font, float windowX, float windowY, const b2Color& color, const char* text,
                float shrink = 1.0f) {
    int width = 0;
    int height = 0;
    WindowSize(&width, &height);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    const bool blend = glIsEnabled(GL_BLEND) == GL_TRUE;
    GLint blendSource = 0;
    GLint blendDestination = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSource);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDestination);

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, TheFonts().texture);
    const GLint filter = shrink < 1.0f ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(color.r, color.g, color.b, 1.0f);

    // ImGui measures a glyph down from the top of its line, which lies the font's ascent above
    // the baseline; its default font is moved down by a glyph offset of its own besides, which
    // the line does without, so that it stands on the baseline as bitmap text does.
    float penX = std::floor(windowX);
    const float top =
        std::floor(windowY) + shrink * (font->Ascent + font->ConfigData->GlyphOffset.y);
    glBegin(GL_QUADS);
    for (const char* c = text; *c != '\0'; ++c) {
        const ImFontGlyph* glyph =
            font->FindGlyph(static_cast<ImWchar>(static_cast<unsigned char>(*c)));
        if (glyph == nullptr) {
            continue;
        }
        if (glyph->Visible) {
            const float left = penX + shrink * glyph->X0;
            const float right = penX + shrink * glyph->X1;
            const float upper = top - shrink * glyph->Y0;
            const float lower = top - shrink * glyph->Y1;
            glTexCoord2f(glyph->U0, glyph->V1);
            glVertex2f(left, lower);
            glTexCoord2f(glyph->U1, glyph->V1);
            glVertex2f(right, lower);
            glTexCoord2f(glyph->U1, glyph->V0);
            glVertex2f(right, upper);
            glTexCoord2f(glyph->U0, glyph->V0);
            glVertex2f(left, upper);
        }
        penX += shrink * glyph->AdvanceX;
    }
    glEnd();

    glBlendFunc(static_cast<GLenum>(blendSource), static_cast<GLenum>(blendDestination));
    if (!blend) {
        glDisable(GL_BLEND);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

}  // namespace

void NoteWindowSize(int width, int height) {
    noteWidth = width;
    noteHeight = height;
}

void WindowSize(int* width, int* height) {
    *width = noteWidth;
    *height = noteHeight;
}

void DrawAtPixel(int x, int y, const b2Color& color, const char* text) {
    int width = 0;
    int height = 0;
    WindowSize(&width, &height);
    if (width <= 0 || height <= 0) {
        return;
    }
    // The projection the desktop's line is placed through, gluOrtho2D(0, width, height, 0), with
    // the model-view matrix the identity.
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const Matrix pixels{{2.0f / w, 0.0f, 0.0f, 0.0f, 0.0f, -2.0f / h, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f,
                         0.0f, -1.0f, 1.0f, 0.0f, 1.0f}};
    float windowX = 0.0f;
    float windowY = 0.0f;
    if (!RasterPosition(pixels, static_cast<float>(x), static_cast<float>(y), &windowX, &windowY)) {
        return;
    }
    // A line wider than the world's view (a phone's narrow screen) is drawn smaller, so that it
    // stays whole, with the margin at its right that it has at its left; never below half its
    // size, where it would no longer read (a view narrowed further by the panel cuts it).
    ImFont* font = TheFonts().screen;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float room = static_cast<float>(viewport[0] + viewport[2]) - 2.0f * windowX;
    const float length = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, text).x;
    const float shrink = length > room ? std::max(kSmallestTextShrink, room / length) : 1.0f;
    DrawGlyphs(font, windowX, windowY, color, text, shrink);
}

void DrawAtPoint(const b2Vec2& point, const b2Color& color, const char* text) {
    Matrix projection;
    Matrix modelView;
    glGetFloatv(GL_PROJECTION_MATRIX, projection.m);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.m);
    float windowX = 0.0f;
    float windowY = 0.0f;
    if (RasterPosition(Product(projection, modelView), point.x, point.y, &windowX, &windowY)) {
        DrawGlyphs(TheFonts().point, windowX, windowY, color, text);
    }
}

}  // namespace screen_text
