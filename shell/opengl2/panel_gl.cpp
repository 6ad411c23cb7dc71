/*
 * Hands the panel's set-up, frame starts and font rebuilds to ImGui's OpenGL 2 backend, and keeps
 * saved state on OpenGL's attribute stacks.
 */
#include "shell/panel_gl.h"

#include <GL/gl.h>
#include <backends/imgui_impl_opengl2.h>

namespace panel_gl {

void Init() { ImGui_ImplOpenGL2_Init(); }

void NewFrame() { ImGui_ImplOpenGL2_NewFrame(); }

void RebuildFontsTexture() {
    ImGui_ImplOpenGL2_DestroyFontsTexture();
    ImGui_ImplOpenGL2_CreateFontsTexture();
}

void SaveState() {
    // Attribute groups leave out the matrices' contents, so SavedGlState keeps those itself.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
}

void RestoreState() {
    glPopClientAttrib();
    glPopAttrib();
}

}  // namespace panel_gl
