// The panel in the browser: drawn as triangles every frame. The picture the desktop keeps needs
// OpenGL's attribute stacks and glReadBuffer, which WebGL's emulation of OpenGL lacks.
#include "shell/panel_cache.h"

#include <backends/imgui_impl_opengl3.h>

namespace panel_cache {

void Render(ImDrawData* drawData, const WindowRect&) { ImGui_ImplOpenGL3_RenderDrawData(drawData); }

}  // namespace panel_cache
