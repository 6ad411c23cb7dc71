// What the page's own entry point (main.cpp) takes from the browser's platform half, beyond
// shell/platform.h.
#pragma once

// Leaves the program to its caller alone: no callback of the windowing library runs it again,
// and no key, mouse action, focus change, resize or redisplay of the page reaches it. The page's
// drive script runs its frames itself, between the browser's animation frames, and nothing the
// user does meanwhile may change what it prints.
void DetachFromPage();
