// The panel's picture: a texture holding the pixels of the panel's window as the last frame that
// drew its triangles left them, with the draw data that drew them.
//
// Why a copy is exact: the window's background is opaque, square-cornered and on whole pixels,
// so every pixel inside it is first overwritten by the background and then blended only with the
// panel's own triangles; nothing of the world drawn before shows through. The same draw data
// therefore gives the same pixels there whatever the world does, and the copy is put back
// unblended, texel for pixel. Outside the window the panel's own triangles change no pixel, so
// the window's rectangle is the whole of the panel. A tooltip or an open list is a window of its
// own, over the world: those frames are drawn as triangles and leave the picture alone.
//
// The texture is made once, as tall as the screen and wider than the panel, and never replaced,
// though windows are resized often (see NewCacheTexture). A panel taller than the screen is drawn
// as triangles, and so is every panel when the texture cannot be made (a screen taller than the
// renderer's largest texture).
#include "shell/panel_cache.h"

#include <GL/freeglut.h>
#include <backends/imgui_impl_opengl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/opengl2/draw_cache.h"

namespace panel_cache {

namespace {

constexpr int kTextureWidth = 512;  // pixels; over twice the panel's width

// What a draw command draws, field by field: the struct itself has padding.
struct Command {
    ImVec4 clipRect;
    ImTextureID texture;
    unsigned int vertexOffset;
    unsigned int indexOffset;
    unsigned int elementCount;
    ImDrawCallback callback;
    void* callbackData;

    explicit Command(const ImDrawCmd& command)
        : clipRect(command.ClipRect),
          texture(command.TextureId),
          vertexOffset(command.VtxOffset),
          indexOffset(command.IdxOffset),
          elementCount(command.ElemCount),
          callback(command.UserCallback),
          callbackData(command.UserCallbackData) {}

    bool operator==(const Command& other) const {
        return clipRect.x == other.clipRect.x && clipRect.y == other.clipRect.y &&
               clipRect.z == other.clipRect.z && clipRect.w == other.clipRect.w &&
               texture == other.texture && vertexOffset == other.vertexOffset &&
               indexOffset == other.indexOffset && elementCount == other.elementCount &&
               callback == other.callback && callbackData == other.callbackData;
    }
};

// A rectangle of framebuffer pixels, from the bottom-left corner as OpenGL counts them.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelRect& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// The picture and the draw data it was taken of: everything the module remembers.
struct Picture {
    GLuint texture = 0;
    bool textureRefused = false;  // the renderer could not make it: no picture is ever taken
    int textureHeight = 0;        // the screen's; the picture is the texture's bottom-left corner
    long framesDrawn = 0;         // frames that put the picture back
    bool taken = false;
    PixelRect rect;
    ImVec2 displayPos;
    ImVec2 displaySize;
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
    std::vector<Command> commands;
};

Picture picture;

// The screen's height, asked for once: the texture is made that tall.
int TextureHeight() {
    if (picture.textureHeight == 0) {
        picture.textureHeight = glutGet(GLUT_SCREEN_HEIGHT);
    }
    return picture.textureHeight;
}

bool SameVec(const ImVec2& a, const ImVec2& b) { return a.x == b.x && a.y == b.y; }

bool Whole(float value) { return std::floor(value) == value; }

// Whether the window's pixels depend on the draw data alone, and which framebuffer pixels they
// are: the window's part of the framebuffer, when it has one and the texture can hold it.
bool OwnPixels(const ImDrawData& drawData, const WindowRect& window, PixelRect* rect) {
    const ImGuiStyle& style = ImGui::GetStyle();
    if (style.Colors[ImGuiCol_WindowBg].w < 1.0f || style.Alpha < 1.0f ||
        style.WindowRounding != 0.0f || !SameVec(drawData.FramebufferScale, ImVec2(1.0f, 1.0f))) {
        return false;
    }
    const float left = window.min.x - drawData.DisplayPos.x;
    const float top = window.min.y - drawData.DisplayPos.y;
    const float right = window.max.x - drawData.DisplayPos.x;
    const float bottom = window.max.y - drawData.DisplayPos.y;
    if (!Whole(left) || !Whole(top) || !Whole(right) || !Whole(bottom)) {
        return false;
    }
    // ImGui's rows count from the top of its display, OpenGL's from the bottom.
    const int displayHeight = static_cast<int>(drawData.DisplaySize.y);
    const int x0 = std::max(0, static_cast<int>(left));
    const int x1 = std::min(static_cast<int>(drawData.DisplaySize.x), static_cast<int>(right));
    const int y0 = std::max(0, displayHeight - static_cast<int>(bottom));
    const int y1 = std::min(displayHeight, displayHeight - static_cast<int>(top));
    if (x1 <= x0 || y1 <= y0 || x1 - x0 > kTextureWidth || y1 - y0 > TextureHeight()) {
        return false;
    }
    *rect = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

bool SameAsPicture(const ImDrawData& drawData, const PixelRect& rect) {
    if (!picture.taken || !(picture.rect == rect) ||
        !SameVec(drawData.DisplayPos, picture.displayPos) ||
        !SameVec(drawData.DisplaySize, picture.displaySize)) {
        return false;
    }
    const ImDrawList& list = *drawData.CmdLists[0];
    const size_t vertexBytes = sizeof(ImDrawVert) * picture.vertices.size();
    const size_t indexBytes = sizeof(ImDrawIdx) * picture.indices.size();
    if (static_cast<size_t>(list.VtxBuffer.Size) != picture.vertices.size() ||
        static_cast<size_t>(list.IdxBuffer.Size) != picture.indices.size() ||
        static_cast<size_t>(list.CmdBuffer.Size) != picture.commands.size() ||
        std::memcmp(list.VtxBuffer.Data, picture.vertices.data(), vertexBytes) != 0 ||
        std::memcmp(list.IdxBuffer.Data, picture.indices.data(), indexBytes) != 0) {
        return false;
    }
    for (int i = 0; i < list.CmdBuffer.Size; ++i) {
        if (!(Command(list.CmdBuffer[i]) == picture.commands[static_cast<size_t>(i)])) {
            return false;
        }
    }
    return true;
}

// Whether there is a texture to hold the picture, made on the first call; asked once, since its
// size never changes.
bool TextureMade() {
    if (picture.texture == 0 && !picture.textureRefused) {
        glPushAttrib(GL_TEXTURE_BIT);
        picture.texture = NewCacheTexture(kTextureWidth, TextureHeight());
        glPopAttrib();
        picture.textureRefused = picture.texture == 0;
    }
    return picture.texture != 0;
}

// Copies the window's pixels, just drawn, into the texture, and keeps the draw data they came from.
void TakePicture(const ImDrawData& drawData, const PixelRect& rect) {
    glPushAttrib(GL_TEXTURE_BIT | GL_PIXEL_MODE_BIT);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rect.x, rect.y, rect.width, rect.height);
    glPopAttrib();

    const ImDrawList& list = *drawData.CmdLists[0];
    picture.taken = true;
    picture.rect = rect;
    picture.displayPos = drawData.DisplayPos;
    picture.displaySize = drawData.DisplaySize;
    picture.vertices.assign(list.VtxBuffer.begin(), list.VtxBuffer.end());
    picture.indices.assign(list.IdxBuffer.begin(), list.IdxBuffer.end());
    picture.commands.clear();
    for (const ImDrawCmd& command : list.CmdBuffer) {
        picture.commands.emplace_back(command);
    }
}

// Puts the picture back: one quad on whole pixels, each pixel's centre on its texel's centre,
// replacing what is there.
void DrawPicture(const ImDrawData& drawData) {
    const PixelRect& rect = picture.rect;
    const int framebufferWidth = static_cast<int>(drawData.DisplaySize.x);
    const int framebufferHeight = static_cast<int>(drawData.DisplaySize.y);

    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT |
                 GL_VIEWPORT_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
    for (const GLenum capability :
         {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_CULL_FACE,
          GL_LIGHTING, GL_FOG, GL_COLOR_LOGIC_OP, GL_POLYGON_STIPPLE, GL_POLYGON_SMOOTH,
          GL_TEXTURE_1D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T}) {
        glDisable(capability);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, framebufferWidth, 0.0, framebufferHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const auto x0 = static_cast<GLfloat>(rect.x);
    const auto y0 = static_cast<GLfloat>(rect.y);
    const auto x1 = static_cast<GLfloat>(rect.x + rect.width);
    const auto y1 = static_cast<GLfloat>(rect.y + rect.height);
    const GLfloat u = static_cast<GLfloat>(rect.width) / static_cast<GLfloat>(kTextureWidth);
    const GLfloat v =
        static_cast<GLfloat>(rect.height) / static_cast<GLfloat>(picture.textureHeight);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y0);
    glTexCoord2f(u, 0.0f);
    glVertex2f(x1, y0);
    glTexCoord2f(u, v);
    glVertex2f(x1, y1);
    glTexCoord2f(0.0f, v);
    glVertex2f(x0, y1);
    glEnd();

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glPopAttrib();
}

}  // namespace

void Render(ImDrawData* drawData, const WindowRect& window) {
    PixelRect rect;
    const bool cacheable = DrawCachesEnabled() && drawData->CmdListsCount == 1 &&
                           OwnPixels(*drawData, window, &rect) && TextureMade();
    if (cacheable && SameAsPicture(*drawData, rect)) {
        DrawPicture(*drawData);
        ++picture.framesDrawn;
        return;
    }
    ImGui_ImplOpenGL2_RenderDrawData(drawData);
    if (cacheable) {
        TakePicture(*drawData, rect);
    }
}

long FramesFromPicture() { return picture.framesDrawn; }

}  // namespace panel_cache
