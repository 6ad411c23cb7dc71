// The panel in the browser: drawn as triangles every frame. The picture the desktop keeps needs
// OpenGL's attribute stacks and glReadBuffer, which WebGL's emulation of OpenGL lacks.
#include <backends/imgui_impl_opengl3.h>
#include <emscripten.h>

#include "shell/panel_cache.h"

namespace panel_cache {

void Render(ImDrawData* drawData, const WindowRect&) {
    ImGui_ImplOpenGL3_RenderDrawData(drawData);
    // The panel is the last of a frame's drawing: the first time, the page has its first picture.
    static bool firstDrawn = false;
    if (!firstDrawn) {
        firstDrawn = true;
        EM_ASM({
            if (Module.kestoverFirstFrame) Module.kestoverFirstFrame();
        });
    }
}

}  // namespace panel_cache
