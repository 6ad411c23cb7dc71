// The ways the program ends that the window system starts rather than the user: each ends the
// process once, with the status it means.
#pragma once

// Call once the main window exists and its GL context is current, after whatever else is
// registered with atexit to run before the windowing library's own clean-up at exit.
//   - From then on ExitUnderWay tells whether exit has begun, whoever called it: Escape, Quit,
//     a close, or Xlib's handler of a lost X connection (status 1).
//   - X errors that name the main window as gone are taken as news of its loss, not as faults.
void WatchExitPaths();

// True once exit has begun. The windowing library's clean-up at exit closes the window, which
// calls the close callback; that callback must then not call exit a second time.
bool ExitUnderWay();

// Ends the program with status 1 and one line on stderr once another client has destroyed the
// main window: when the window watch tells of it (`destroyNotified`), or when a frame in flight
// met the loss. The windowing library receives the window's DestroyNotify too but drops it, and a
// destroyed window is first unmapped, which stops all drawing; so no X error need ever tell of
// the loss, and only the watch is told in every case.
void EndIfWindowDestroyed(bool destroyNotified);
