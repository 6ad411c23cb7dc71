// Touch screens and small screens in the browser (web/touch.js): the canvas's fingers, the
// on-screen buttons and the panel's fold.
#pragma once

// Starts watching the canvas's touches and puts up the on-screen buttons and the panel's button.
// Call once the main window exists; the panel may be built after it.
void WatchTouch();
