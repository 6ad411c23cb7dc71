#include "render/opengl2/draw_cache.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

bool DrawCachesEnabled() {
    // Read once: a cache switched on or off in the middle of a run would mix the two pictures.
    static const bool enabled = [] {
        const char* value = std::getenv("KESTOVER_DRAW_CACHE");
        return value == nullptr || std::strcmp(value, "0") != 0;
    }();
    return enabled;
}

unsigned int NewCacheTexture(int width, int height) {
    // The proxy answers whether a texture of this size can be made, without making one or
    // raising an error.
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    GLint proxyWidth = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &proxyWidth);
    if (proxyWidth == 0) {
        return 0;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // A size the proxy allowed can still find no memory: the texture is then left without storage.
    GLint madeWidth = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &madeWidth);
    if (madeWidth == 0) {
        glDeleteTextures(1, &texture);
        return 0;
    }
    return texture;
}
