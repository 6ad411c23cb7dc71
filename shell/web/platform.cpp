// The platform in the browser: the canvas of a page, which nothing but the page can close or
// destroy, and the browser's keyboard events, which tell every key by its physical place.
#include "shell/platform.h"

#include <GL/glut.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "shell/web/page.h"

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
// asks for no frame: the last picture stays.
void Stop() {
    ended = true;
    DetachFromPage();
}

}  // namespace

// A frame already asked for draws nothing, since drawing into a lost context raises errors in the
// emulation of OpenGL; a focus lost lets go of no key, since only the caller presses them now.
void DetachFromPage() {
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
    focusLost = false;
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

namespace {

// The page says that the context is lost; the program can draw no more and stops.
EM_BOOL OnContextLost(int, const void*, void*) {
    Stop();
    return EM_FALSE;
}

}  // namespace

// clang-format off
// The window's keys as freeglut gives them, which emscripten's GLUT does not do: a character key
// gives the character it types (Shift with '4' gives '$'), Backspace and Delete the characters 8
// and 127, Ctrl with a letter its control character, and Ctrl with Escape or '[' gives Escape
// (27). The windowing library's own listeners are replaced by these, which leave it the special
// keys (arrows, Home, function keys). While a key event is handled, it is the one PhysicalKey
// reads; the DOM's names of the keys down are kept for KeyIsDown, and forgotten when the window
// loses the focus, since a key going up in another window is never seen.
EM_JS(void, DeliverKeys, (), {
    const down = new Set();
    Module.kestoverKeysDown = down;
    const character = (event) => {
        if (event.altKey || event.metaKey) {
            return 0;
        }
        if (event.ctrlKey) {
            if (event.keyCode >= 65 && event.keyCode <= 90) {
                return event.keyCode - 64;
            }
            return event.key === 'Escape' || event.key === '[' ? 27 : 0;
        }
        const named = {Backspace: 8, Tab: 9, Enter: 13, Escape: 27, Delete: 127};
        if (event.key in named) {
            return named[event.key];
        }
        const code = event.key.length === 1 ? event.key.charCodeAt(0) : 0;
        return code >= 32 && code < 256 ? code : 0;
    };
    const handle = (event, pressed) => {
        if (pressed) {
            down.add(event.key);
        } else {
            down.delete(event.key);
        }
        Module.kestoverKeyEvent = event;
        try {
            const key = character(event);
            if (key === 0) {
                (pressed ? GLUT.onKeydown : GLUT.onKeyup)(event);
                return;
            }
            // A chord the browser has a use for (Ctrl+R, Ctrl+F) keeps it.
            if (!event.ctrlKey || key === 27) {
                event.preventDefault();
            }
            const callback = pressed ? GLUT.keyboardFunc : GLUT.keyboardUpFunc;
            if (callback) {
                GLUT.saveModifiers(event);
                getWasmTableEntry(callback)(key, Browser.mouseX, Browser.mouseY);
            }
        } finally {
            Module.kestoverKeyEvent = null;
        }
    };
    window.removeEventListener('keydown', GLUT.onKeydown, true);
    window.removeEventListener('keyup', GLUT.onKeyup, true);
    window.addEventListener('keydown', (event) => handle(event, true), true);
    window.addEventListener('keyup', (event) => handle(event, false), true);
    window.addEventListener('blur', () => down.clear(), true);
});

EM_JS(int, DomKeyIsDown, (const char* name), {
    return Module.kestoverKeysDown && Module.kestoverKeysDown.has(UTF8ToString(name)) ? 1 : 0;
});

// A slot from 1 on for the physical key (KeyboardEvent.code) of the key event being handled, the
// same for its press and its release whatever the modifiers; 0 outside a key event or once every
// slot is taken.
EM_JS(int, CurrentPhysicalKey, (int slots), {
    const event = Module.kestoverKeyEvent;
    if (!event || !event.code) {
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

void PlaceWindow(const WindowGeometry&, int, int) {}

void WatchWindow() {
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnBlur);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibilityChange);
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_TRUE, OnContextLost);
    DeliverKeys();
}

WindowNews ReadWindowNews() {
    WindowNews news;
    if (focusLost) {
        news.keyboard.push_back(KeyboardNews{KeyboardNews::Kind::FocusLost});
        focusLost = false;
    }
    return news;
}

// Every key event reaches the program through a callback while its DOM event is at hand, so
// nothing comes before it untold, and its physical key is the event's own.
KeyEvent TakeKeyEvent(bool, unsigned char character) { return {PhysicalKey(character), {}}; }

// The DOM's names of the keys: the Escape key's, and the character that the other gives.
bool KeyIsDown(NamedKey key) { return DomKeyIsDown(key == NamedKey::Escape ? "Escape" : "[") != 0; }

// A browser repeats a held key with key presses alone and sends the release when it goes up.
void StartWatchingKeyboard() {}

// The browser's C library needs nothing set.
void PrepareProcess() {}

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
