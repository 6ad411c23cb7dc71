// The page's display, beyond what platform.h declares: the canvas kept at the window's size in
// device pixels.
#pragma once

// From now on the canvas's drawing buffer is the window's size times the display scale, redone
// when the window's size or the device pixel ratio changes, and the program's window is that
// buffer. Call once the WebGL context exists.
void FollowTheWindow();
