#include "render/draw_cache.h"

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
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return texture;
}
