// The panel's picture kept in a texture: while a frame's draw data is the same as when the picture
// was taken, one unblended quad puts those pixels back instead of the hundreds of blended
// triangles that drew them. The software renderer spends most of a panel frame on those triangles.
#pragma once

#include <imgui.h>

namespace panel_cache {

// The panel's window in window pixels from the top-left corner, as ImGui laid it out.
struct WindowRect {
    ImVec2 min;
    ImVec2 max;
};

// Draws the frame's draw data, or the picture it drew before when that is known to come out the
// same to the pixel: caches are on (DrawCachesEnabled), the draw data holds the panel's window
// alone (no tooltip, no open list) and is byte for byte the one the picture was taken of, and the
// window lies on whole pixels with an opaque background, so its pixels depend on the panel alone
// and not on the world drawn before it. Otherwise the triangles are drawn, and taken as the new
// picture when the first three hold. Every OpenGL state it touches is restored.
void Render(ImDrawData* drawData, const WindowRect& window);

// Frames so far that put the picture back instead of drawing the triangles.
long FramesFromPicture();

}  // namespace panel_cache
