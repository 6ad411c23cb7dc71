// The page's keyboard, mouse and wheel (shell/web/input.cpp): its listeners in place of
// emscripten's GLUT's, and the keyboard news they leave for the window watch.
#pragma once

#include <vector>

#include "shell/platform.h"

// Replaces the windowing library's key, mouse and wheel listeners by the page's own. Call once
// the main window exists.
void ListenToInput();

// What the key events left that no callback carried, in order: characters beyond Latin-1, and a
// key down since before the page had the focus.
std::vector<KeyboardNews> TakeInputNews();
