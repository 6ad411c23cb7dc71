// The shell's side of the page's touch and fold code (web/touch.js): what the fingers and the
// panel's button do, handed over as the shell's own calls.
#include "shell/web/touch.h"

#include "shell/shell.h"

extern "C" void kestover_watch_touch(void (*zoomAbout)(int x, int y, float factor),
                                     void (*showPanel)(int shown),
                                     void (*scrollPanel)(float pixels), int (*worldWidth)());

namespace {

void ShowPanelFromPage(int shown) { ShowPanel(shown != 0); }

// In canvas pixels: the panel lies to the right of it.
int WorldWidth() {
    int32 x = 0;
    int32 y = 0;
    int32 w = 0;
    int32 h = 0;
    shell_state::ViewportArea(&x, &y, &w, &h);
    return w;
}

}  // namespace

void WatchTouch() {
    kestover_watch_touch(ZoomViewAbout, ShowPanelFromPage, ScrollPanel, WorldWidth);
}
