// Whether the drawing may reuse pixels it drew before (the panel's image, rendered text) instead
// of drawing them again. On by default; KESTOVER_DRAW_CACHE=0 in the environment turns every cache
// off, so that a picture drawn with the caches can be compared with one drawn without them.
#pragma once

bool DrawCachesEnabled();

// A texture for a cache to draw into and copy from: RGBA, width × height texels, sampled texel for
// pixel (nearest, clamped), its contents undefined. Bound on return. Its storage is made once and
// is never to be deleted or given another size: the software renderer was seen to keep the
// storage of every such texture (LeakSanitizer reports each one), so a cache reuses what it made.
// 0 when the renderer cannot make it (a side beyond GL_MAX_TEXTURE_SIZE, no memory for it): a
// texture without storage would draw as one flat colour, so the cache is then not to be used and
// its pixels are drawn as without it.
unsigned int NewCacheTexture(int width, int height);
