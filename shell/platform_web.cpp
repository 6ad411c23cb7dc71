// The platform in the browser: the canvas of a page, which nothing but the page can close or
// destroy, and the browser's keyboard events, which tell every key by its physical place.
#include <GL/glut.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "shell/platform.h"

namespace {

bool focusLost = false;
bool ended = false;

// The window's blur and a hidden page both take the keyboard away; the key releases go elsewhere.
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
    focusLost = true;
    return EM_FALSE;
}

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (event->hidden) {
        focusLost = true;
    }
    return EM_FALSE;
}

// From here on no callback of the windowing library runs the program again, and the frame timer
// asks for no frame: the last picture stays. A frame already asked for draws nothing, since
// drawing into a lost context raises errors in the emulation of OpenGL.
void Stop() {
    ended = true;
    glutDisplayFunc([] {});
    glutReshapeFunc(nullptr);
    glutKeyboardFunc(nullptr);
    glutKeyboardUpFunc(nullptr);
    glutSpecialFunc(nullptr);
    glutSpecialUpFunc(nullptr);
    glutMouseFunc(nullptr);
    glutMotionFunc(nullptr);
    glutPassiveMotionFunc(nullptr);
    glutEntryFunc(nullptr);
}

// The page says that the context is lost; the program can draw no more and stops.
EM_BOOL OnContextLost(int, const void*, void*) {
    Stop();
    return EM_FALSE;
}

}  // namespace

// clang-format off
// The DOM's key names of the keys down now, kept by listeners of the window's own; a key going up
// in another window is never seen, so the set is emptied when the window loses the focus.
EM_JS(void, WatchKeysDown, (), {
    const down = new Set();
    Module.kestoverKeysDown = down;
    window.addEventListener('keydown', (event) => down.add(event.key), true);
    window.addEventListener('keyup', (event) => down.delete(event.key), true);
    window.addEventListener('blur', () => down.clear(), true);
});

// What freeglut gives for a key pressed with Ctrl alone, which emscripten's GLUT drops: a letter's
// control character, and Escape for Ctrl with the Escape key or '['. The chord goes to the
// windowing library's key callbacks as if that library had read it.
EM_JS(void, ForwardControlChords, (), {
    const character = (event) => {
        if (!event.ctrlKey || event.altKey || event.metaKey) {
            return 0;
        }
        if (event.keyCode >= 65 && event.keyCode <= 90) {
            return event.keyCode - 64;
        }
        return event.key === 'Escape' || event.key === '[' ? 27 : 0;
    };
    const forward = (event, callback) => {
        const key = character(event);
        if (key === 0 || !callback) {
            return;
        }
        if (key === 27) {
            event.preventDefault();
        }
        GLUT.saveModifiers(event);
        getWasmTableEntry(callback)(key, Browser.mouseX, Browser.mouseY);
    };
    window.addEventListener('keydown', (event) => forward(event, GLUT.keyboardFunc), true);
    window.addEventListener('keyup', (event) => forward(event, GLUT.keyboardUpFunc), true);
});

// Whether the key of that DOM name is down. The event being dispatched counts first: the windowing
// library's listener, which calls the program, runs before the set hears of it.
EM_JS(int, DomKeyIsDown, (const char* name), {
    const key = UTF8ToString(name);
    const event = window.event;
    if (event && event.key === key && (event.type === 'keydown' || event.type === 'keyup')) {
        return event.type === 'keydown' ? 1 : 0;
    }
    return Module.kestoverKeysDown && Module.kestoverKeysDown.has(key) ? 1 : 0;
});

// A slot from 1 on for the physical key (KeyboardEvent.code) of the key event being dispatched,
// the same for its press and its release whatever the modifiers; 0 outside a key event or once
// every slot is taken.
EM_JS(int, CurrentPhysicalKey, (int slots), {
    const event = window.event;
    if (!event || (event.type !== 'keydown' && event.type !== 'keyup') || !event.code) {
        return 0;
    }
    const codes = Module.kestoverKeyCodes || (Module.kestoverKeyCodes = new Map());
    if (!codes.has(event.code)) {
        if (codes.size + 1 >= slots) {
            return 0;
        }
        codes.set(event.code, codes.size + 1);
    }
    return codes.get(event.code);
});
// clang-format on

// The canvas fills the page, which gives it its size through the reshape callback; a -geometry
// has nothing to place or size.
WindowGeometry TakeWindowGeometry(int*, char**, int defaultWidth, int defaultHeight) {
    return WindowGeometry{defaultWidth, defaultHeight};
}

void ApplyWindowGeometry(const WindowGeometry& geometry) {
    glutInitWindowSize(geometry.width, geometry.height);
}

void WatchWindow() {
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnBlur);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibilityChange);
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_TRUE, OnContextLost);
    WatchKeysDown();
    ForwardControlChords();
}

WindowNews ReadWindowNews() {
    WindowNews news;
    news.focusLost = focusLost;
    focusLost = false;
    return news;
}

bool KeyIsDown(unsigned long keySymbol) {
    constexpr unsigned long kEscape = 0xff1b;  // XK_Escape
    if (keySymbol == kEscape) {
        return DomKeyIsDown("Escape") != 0;
    }
    // The printable Latin-1 characters are their own key symbols and their own DOM key names.
    const bool printable =
        (keySymbol >= 0x20 && keySymbol <= 0x7e) || (keySymbol >= 0xa0 && keySymbol <= 0xff);
    if (!printable) {
        return false;
    }
    // The character as UTF-8.
    char name[3] = {};
    if (keySymbol < 0x80) {
        name[0] = static_cast<char>(keySymbol);
    } else {
        name[0] = static_cast<char>(0xc0 | (keySymbol >> 6));
        name[1] = static_cast<char>(0x80 | (keySymbol & 0x3f));
    }
    return DomKeyIsDown(name) != 0;
}

// A browser repeats a held key with key presses alone and sends the release when it goes up.
void UseDetectableAutoRepeat() {}

unsigned PhysicalKey(unsigned char key) {
    const int slot = CurrentPhysicalKey(static_cast<int>(kUnknownPhysicalKey));
    return slot != 0 ? static_cast<unsigned>(slot) : kUnknownPhysicalKey + key;
}

// Nothing but the page closes or destroys its canvas, and there is no X server to lose.
void WatchExitPaths() {}

bool ExitUnderWay() { return ended; }

// The page lives on after the program: the program stops and the page is told.
void EndProgram(int status) {
    if (ended) {
        return;
    }
    Stop();
    EM_ASM(
        {
            if (Module.kestoverEnded) Module.kestoverEnded($0);
        },
        status);
}

void EndIfWindowDestroyed(bool) {}
