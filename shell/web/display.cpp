// The page's display: the canvas's drawing buffer in device pixels, the scale the program lays
// itself out at, and frames paced by the display's refresh (requestAnimationFrame) at 60 a second
// whatever the display's rate.
//
// Known limits:
//   - WebGL draws lines one device pixel wide only (its aliased line width range is 1 to 1), so
//     at a scale of 2 the world's outlines are half as wide as on the desktop, and as sharp.
#include "shell/web/display.h"

#include <emscripten.h>

#include <cstdint>

#include "shell/platform.h"

// clang-format off
// The scale is the device pixel ratio, capped at 2: at a ratio of 3 (phones) a buffer of nine
// times the pixels costs the GPU's fill (on SwiftShader the CPU's) far more than it shows, and
// the physics steps once per frame, so a frame that overruns slows the simulation down. The
// buffer is the window's CSS size at the scale (the canvas's CSS size is the window's, in the
// page's style sheet); the browser may give a smaller one than asked for (Chromium: some 33 M
// pixels at most), and the canvas then takes the size it was given, so that the program draws
// for the pixels there are and the mouse maps onto them (the canvas's width over its CSS width).
// A change of the ratio (browser zoom, another screen) need not come with a resize event, nor
// always with a media query's change (Chromium's emulated devices send neither), so each frame
// looks at the ratio (FollowTheRatio).
EM_JS(void, FitCanvasToTheWindow, (), {
    const canvas = Module.canvas;
    const scaleNow = () => Math.min(window.devicePixelRatio || 1, 2);
    const fit = () => {
        const scale = scaleNow();
        Module.kestoverDisplayScale = scale;
        canvas.width = Math.round(window.innerWidth * scale);
        canvas.height = Math.round(window.innerHeight * scale);
        const gl = Module.ctx;
        Browser.setCanvasSize(Math.min(canvas.width, gl.drawingBufferWidth),
                              Math.min(canvas.height, gl.drawingBufferHeight));
    };
    Module.kestoverFollowTheRatio = () => {
        if (scaleNow() !== Module.kestoverDisplayScale) fit();
    };
    window.addEventListener('resize', fit);
    fit();
});

EM_JS(double, PageDisplayScale, (), {
    return Module.kestoverDisplayScale || 1;
});

// A frame runs at the first refresh no earlier than a quarter of a refresh before it is due, and
// the next one is due 1/60 s after it was: so frames keep to the 60 Hz clock, with no drift, on
// a 60, 120, 144 or 240 Hz display. After a stall of a whole frame or more the clock starts
// again from now, rather than running the missed frames one refresh after another. The refresh
// is the time between the last two refreshes; the loop of refreshes stops while no tick is asked
// for (the program has ended).
EM_JS(void, AskForTickAtRefresh, (int framesPerSecond, uintptr_t tick), {
    const pacer = Module.kestoverPacer || (Module.kestoverPacer = {
        tick: 0, due: -Infinity, lastRefresh: null, running: false,
    });
    const period = 1000 / framesPerSecond;
    const refresh = (now) => {
        const interval = pacer.lastRefresh === null ? period : now - pacer.lastRefresh;
        pacer.lastRefresh = now;
        if (now >= pacer.due - Math.min(interval, period) / 4) {
            if (Module.kestoverFollowTheRatio) Module.kestoverFollowTheRatio();
            if (now - pacer.due >= period) pacer.due = now;
            pacer.due += period;
            const ticked = pacer.tick;
            pacer.tick = 0;
            getWasmTableEntry(ticked)(0);
        }
        if (pacer.tick) {
            requestAnimationFrame(refresh);
        } else {
            pacer.running = false;
            pacer.lastRefresh = null;
        }
    };
    pacer.tick = tick;
    if (!pacer.running) {
        pacer.running = true;
        requestAnimationFrame(refresh);
    }
});
// clang-format on

void FollowTheWindow() { FitCanvasToTheWindow(); }

float DisplayScale() { return static_cast<float>(PageDisplayScale()); }

void AskForFrameTick(int framesPerSecond, void (*tick)(int)) {
    // A function's pointer is its index in the module's table of functions.
    AskForTickAtRefresh(framesPerSecond, reinterpret_cast<uintptr_t>(tick));
}
