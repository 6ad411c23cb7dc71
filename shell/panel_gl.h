// The panel's side of OpenGL: ImGui's renderer backend and the state a panel frame saves around
// itself. The desktop's (shell/opengl2/panel_gl.cpp) is the OpenGL2 backend with the attribute
// stacks; the browser's (shell/webgl/panel_gl.cpp) is the OpenGL3 backend on WebGL, beside the
// emulated fixed pipeline.
#pragma once

namespace panel_gl {

// Call once the ImGui context exists.
void Init();
void NewFrame();
// Makes the renderer's font texture anew from ImGui's font atlas, whose fonts have changed.
void RebuildFontsTexture();

// Every OpenGL state but the matrices, which the panel saves itself; RestoreState puts back what
// the last SaveState saved.
void SaveState();
void RestoreState();

}  // namespace panel_gl
