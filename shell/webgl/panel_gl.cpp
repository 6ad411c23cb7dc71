#include "shell/panel_gl.h"

#include <backends/imgui_impl_opengl3.h>

namespace panel_gl {

// WebGL 1, which is OpenGL ES 2: the shaders' language is GLSL ES 1.00.
void Init() { ImGui_ImplOpenGL3_Init("#version 100"); }

void NewFrame() { ImGui_ImplOpenGL3_NewFrame(); }

void RebuildFontsTexture() {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
}

// The OpenGL3 backend puts back every state it changes, and the emulated fixed pipeline the
// world draws with sets its own up again for each primitive; the matrices are the panel's to keep.
void SaveState() {}
void RestoreState() {}

}  // namespace panel_gl
