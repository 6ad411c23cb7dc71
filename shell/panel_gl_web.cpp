#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "shell/panel_gl.h"

namespace panel_gl {

// WebGL 1, which is OpenGL ES 2: the shaders' language is GLSL ES 1.00.
void Init() {
    ImGui_ImplOpenGL3_Init("#version 100");
    // emscripten's GLUT reports Backspace and Delete as special keys 120 and 111, where freeglut
    // gives the characters 8 and 127; the GLUT backend keeps a special key at 256 above its code.
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Backspace] = 256 + 120;
    io.KeyMap[ImGuiKey_Delete] = 256 + 111;
}

void NewFrame() { ImGui_ImplOpenGL3_NewFrame(); }

// The OpenGL3 backend puts back every state it changes, and the emulated fixed pipeline the
// world draws with sets its own up again for each primitive; the matrices are the panel's to keep.
void SaveState() {}
void RestoreState() {}

}  // namespace panel_gl
