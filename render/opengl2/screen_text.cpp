#include "render/screen_text.h"

// Framebuffer objects and glWindowPos, which the cache uses when the context offers them.
#define GL_GLEXT_PROTOTYPES
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/opengl2/draw_cache.h"

namespace screen_text {

namespace {

// Lines kept, the least recently drawn going first: a frame shows a dozen at most, and lines
// that change every frame (the profile's) pass through without pushing out the steady ones.
constexpr size_t kLineCapacity = 32;
// Images kept, each a texture of one size, made once per context and then only drawn into again
// (see NewCacheTexture). Lines wider or taller than an image are drawn by character.
constexpr size_t kImageCapacity = 16;
constexpr int kImageWidth = 1024;
constexpr int kImageHeight = 72;

// A texture and the framebuffer object that draws into it.
struct ImageSlot {
    GLuint texture = 0;
    GLuint framebuffer = 0;
};

// A line of text as it was drawn once, and its image once it was drawn a second time.
struct Line {
    void* font;
    std::string text;
    float fractionX, fractionY;    // of the raster position within its pixel
    float advance;                 // how far the characters move the raster position
    int image = -1;                // its slot, white where the font's bits are set; -1 for none
    int originX = 0, originY = 0;  // the image's pixel that the raster position falls in
    // The smallest rectangle of the image that holds every set bit, [left, right) × [bottom,
    // top): only its pixels are drawn. Empty for text without a visible character.
    int left = 0, bottom = 0, right = 0, top = 0;
    unsigned long lastUse = 0;
};

// Everything the module keeps.
struct State {
    int windowWidth = 0, windowHeight = 0;  // as noted; 0 until the first reshape
    int window = 0;                         // the window whose context the images belong to
    bool usable = false;                    // that context has framebuffer objects
    std::vector<ImageSlot> images;
    std::vector<Line> lines;
    unsigned long uses = 0;
};
State state;

// A new current window has a context of its own: the images of another cannot be used in it.
bool CacheReady() {
    const int window = glutGetWindow();
    if (window == 0) {
        return false;
    }
    if (window != state.window) {
        state.window = window;
        state.lines.clear();
        state.images.clear();
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        state.usable = version != nullptr && std::atoi(version) >= 3;
    }
    return state.usable;
}

Line* Find(void* font, const char* text, float fractionX, float fractionY) {
    for (Line& line : state.lines) {
        if (line.font == font && line.fractionX == fractionX && line.fractionY == fractionY &&
            line.text == text) {
            return &line;
        }
    }
    return nullptr;
}

Line* LeastRecentlyUsed(bool withImage) {
    Line* oldest = nullptr;
    for (Line& line : state.lines) {
        if ((!withImage || line.image >= 0) &&
            (oldest == nullptr || line.lastUse < oldest->lastUse)) {
            oldest = &line;
        }
    }
    return oldest;
}

void Remember(void* font, const char* text, float fractionX, float fractionY) {
    Line line;
    line.font = font;
    line.text = text;
    line.fractionX = fractionX;
    line.fractionY = fractionY;
    line.advance = 0.0f;
    for (const char* c = text; *c != '\0'; ++c) {
        line.advance += static_cast<float>(glutBitmapWidth(font, static_cast<unsigned char>(*c)));
    }
    line.lastUse = ++state.uses;
    if (state.lines.size() < kLineCapacity) {
        state.lines.push_back(line);
    } else {
        *LeastRecentlyUsed(false) = line;
    }
}

// A slot no line holds, a new one while there are fewer than the capacity, or else the one of the
// least recently drawn line that has one; -1 when the context cannot make one.
int FreeImage() {
    for (size_t slot = 0; slot < state.images.size(); ++slot) {
        const bool held = std::any_of(state.lines.begin(), state.lines.end(), [&](const Line& l) {
            return l.image == static_cast<int>(slot);
        });
        if (!held) {
            return static_cast<int>(slot);
        }
    }
    if (state.images.size() == kImageCapacity) {
        Line* oldest = LeastRecentlyUsed(true);
        const int slot = oldest->image;
        oldest->image = -1;
        return slot;
    }
    ImageSlot image;
    image.texture = NewCacheTexture(kImageWidth, kImageHeight);
    if (image.texture == 0) {
        state.usable = false;
        return -1;
    }
    glGenFramebuffers(1, &image.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, image.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image.texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        state.usable = false;
        return -1;
    }
    state.images.push_back(image);
    return static_cast<int>(state.images.size() - 1);
}

// Reads the image back once, from the framebuffer it was drawn in, for the rectangle of its bits
// within the first `width` × `height` pixels.
void FindBounds(Line* line, int width, int height) {
    std::vector<GLubyte> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    line->left = width;
    line->bottom = height;
    line->right = 0;
    line->top = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] != 0) {
                line->left = std::min(line->left, x);
                line->right = std::max(line->right, x + 1);
                line->bottom = std::min(line->bottom, y);
                line->top = std::max(line->top, y + 1);
            }
        }
    }
}

// Draws the line by character into an image, through its framebuffer object, at the same
// position within a pixel as on screen, so that the same bits land in the same pixels.
bool MakeImage(Line* line) {
    // A margin of the font's height on every side holds the glyphs whatever their origin.
    const int margin = glutBitmapHeight(line->font);
    const int width = static_cast<int>(line->advance) + 2 * margin;
    const int height = 3 * margin;
    if (width > kImageWidth || height > kImageHeight) {
        return false;
    }
    line->originX = margin;
    line->originY = margin;

    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    line->image = FreeImage();
    if (line->image >= 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, state.images[line->image].framebuffer);
        for (const GLenum capability :
             {GL_BLEND, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST,
              GL_TEXTURE_2D, GL_FOG, GL_COLOR_LOGIC_OP}) {
            glDisable(capability);
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glViewport(0, 0, kImageWidth, kImageHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glWindowPos2f(static_cast<float>(line->originX) + line->fractionX,
                      static_cast<float>(line->originY) + line->fractionY);
        DrawByCharacter(line->font, line->text.c_str());
        FindBounds(line, width, height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glPopAttrib();
    return line->image >= 0;
}

// The image as one quad on whole window pixels, in the raster colour, its empty texels discarded:
// the fragments a bitmap would make, through the same blending.
void DrawBits(const Line& line, float wholeX, float wholeY) {
    int windowWidth = 0;
    int windowHeight = 0;
    WindowSize(&windowWidth, &windowHeight);
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_RASTER_COLOR, color);

    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_VIEWPORT_BIT |
                 GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT);
    // Bitmaps are not clipped to the viewport, which is narrower than the window.
    glViewport(0, 0, windowWidth, windowHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, windowWidth, 0.0, windowHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, state.images[line.image].texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glColor4fv(color);
    // Image pixel (x, y) lands on window pixel (x + dx, y + dy).
    const float dx = wholeX - static_cast<float>(line.originX);
    const float dy = wholeY - static_cast<float>(line.originY);
    const float width = static_cast<float>(kImageWidth);
    const float height = static_cast<float>(kImageHeight);
    const float left = static_cast<float>(line.left);
    const float bottom = static_cast<float>(line.bottom);
    const float right = static_cast<float>(line.right);
    const float top = static_cast<float>(line.top);
    glBegin(GL_QUADS);
    glTexCoord2f(left / width, bottom / height);
    glVertex2f(left + dx, bottom + dy);
    glTexCoord2f(right / width, bottom / height);
    glVertex2f(right + dx, bottom + dy);
    glTexCoord2f(right / width, top / height);
    glVertex2f(right + dx, top + dy);
    glTexCoord2f(left / width, top / height);
    glVertex2f(left + dx, top + dy);
    glEnd();

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

void DrawImage(const Line& line, float wholeX, float wholeY) {
    if (line.left < line.right) {
        DrawBits(line, wholeX, wholeY);
    }
    // The raster position moves on as the characters would have moved it.
    glBitmap(0, 0, 0.0f, 0.0f, line.advance, 0.0f, nullptr);
}

}  // namespace

void DrawAtPixel(int x, int y, const b2Color& color, const char* text) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    int windowWidth = 0;
    int windowHeight = 0;
    WindowSize(&windowWidth, &windowHeight);
    gluOrtho2D(0, windowWidth, windowHeight, 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glColor3f(color.r, color.g, color.b);
    glRasterPos2i(x, y);
    Draw(GLUT_BITMAP_HELVETICA_18, text);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void DrawAtPoint(const b2Vec2& point, const b2Color& color, const char* text) {
    glColor3f(color.r, color.g, color.b);
    glRasterPos2f(point.x, point.y);
    Draw(GLUT_BITMAP_8_BY_13, text);
}

void NoteWindowSize(int width, int height) {
    state.windowWidth = width;
    state.windowHeight = height;
}

void WindowSize(int* width, int* height) {
    if (DrawCachesEnabled() && state.windowWidth > 0 && state.windowHeight > 0) {
        *width = state.windowWidth;
        *height = state.windowHeight;
        return;
    }
    *width = glutGet(GLUT_WINDOW_WIDTH);
    *height = glutGet(GLUT_WINDOW_HEIGHT);
}

void Draw(void* font, const char* text) {
    if (DrawCachesEnabled()) {
        DrawFromCache(font, text);
    } else {
        DrawByCharacter(font, text);
    }
}

void DrawByCharacter(void* font, const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        glutBitmapCharacter(font, static_cast<unsigned char>(*c));
    }
}

void DrawFromCache(void* font, const char* text) {
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    // From an invalid raster position a bitmap draws nothing and moves nothing.
    if (*text == '\0' || !valid) {
        return;
    }
    if (!CacheReady()) {
        DrawByCharacter(font, text);
        return;
    }
    GLfloat raster[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    const float wholeX = std::floor(raster[0]);
    const float wholeY = std::floor(raster[1]);
    Line* line = Find(font, text, raster[0] - wholeX, raster[1] - wholeY);
    if (line == nullptr) {
        Remember(font, text, raster[0] - wholeX, raster[1] - wholeY);
        DrawByCharacter(font, text);
        return;
    }
    line->lastUse = ++state.uses;
    if (line->image < 0 && !MakeImage(line)) {
        DrawByCharacter(font, text);
        return;
    }
    DrawImage(*line, wholeX, wholeY);
}

}  // namespace screen_text
