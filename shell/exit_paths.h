// The ways the program ends that the window system starts rather than the user: each ends the
// process once, with the status it means.
#pragma once

// Call once the main window exists and its GL context is current, after whatever else is
// registered with atexit to run before the windowing library's own clean-up at exit.
//   - From then on ExitUnderWay tells whether exit has begun, whoever called it: Escape, Quit,
//     a close, or Xlib's handler of a lost X connection (status 1).
//   - Once another client has destroyed the main window, the program ends with status 1 and one
//     line on stderr, whether a frame in flight meets the loss (an X error naming the window) or
//     nothing draws any more (see EndIfWindowDestroyed).
void WatchExitPaths();

// True once exit has begun. The windowing library's clean-up at exit closes the window, which
// calls the close callback; that callback must then not call exit a second time.
bool ExitUnderWay();

// Ends the program as above if the X server has reported the main window destroyed. Reads only
// what the server has already sent, so it is cheap enough for every frame timer tick.
void EndIfWindowDestroyed();
