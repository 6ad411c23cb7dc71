#include "render/draw_cache.h"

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
