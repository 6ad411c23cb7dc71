// Whether the drawing may reuse pixels it drew before (the panel's image, rendered text) instead
// of drawing them again. On by default; KESTOVER_DRAW_CACHE=0 in the environment turns every cache
// off, so that a picture drawn with the caches can be compared with one drawn without them.
#pragma once

bool DrawCachesEnabled();
