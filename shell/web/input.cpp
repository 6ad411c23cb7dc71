// The page's keyboard, mouse and wheel, handed to the windowing library's callbacks as freeglut
// hands the desktop's: emscripten's GLUT's own listeners are replaced, as each of them differs
// from freeglut in a way a user notices.
//   - Keys: a key gives the character of its `key` (the layout's), not the US letter of its key
//     code; a character beyond Latin-1 becomes news for the panel, as on X11; a release goes to
//     the callbacks whatever modifiers are down by then; a repeat of a key never seen pressed is
//     a key held since before the page had the focus. The physical key (`code`) only matches a
//     release to its press. Only the program's own keys and the keys that scroll the page are kept
//     from the browser.
//   - Mouse: the callbacks get the pointer where it is now, in drawing-buffer pixels by the
//     canvas's own ratio of buffer to CSS size (emscripten's GLUT passes the one before); a button
//     is let go when it goes up anywhere, when a move says it is up, and when the page loses the
//     focus.
//   - Wheel: one step up or down per event, as freeglut's buttons 3 and 4, pressed and released,
//     in a listener that may prevent the page's scrolling.
#include "shell/web/input.h"

#include <GL/glut.h>
#include <emscripten.h>

#include <array>

#include "shell/panel.h"

// clang-format off
// The listeners. While a key event is handled, it is the one CurrentPhysicalKey reads; news of
// it (a character the callbacks cannot carry, a key down before the focus came) waits in
// Module.kestoverKeyNews for the next key callback or frame tick. The DOM's names of the keys
// down are kept for KeyIsDown, and forgotten when the window loses the focus, since a key going
// up in another window is never seen.
EM_JS(void, ListenToKeysAndMouse, (int slots), {
    const canvas = Module.canvas;
    const news = Module.kestoverKeyNews = [];
    const namesDown = Module.kestoverKeysDown = new Set();
    const codes = Module.kestoverKeyCodes = new Map();
    Module.kestoverKeySlot = (code) => {
        if (!codes.has(code)) {
            if (codes.size + 1 >= slots) return 0;
            codes.set(code, codes.size + 1);
        }
        return codes.get(code);
    };
    // What each physical key's press went to the callbacks as, until its release.
    const pressedAs = new Map();

    // The character a key gives as freeglut passes it: the layout's character up to Latin-1,
    // Backspace and Delete as 8 and 127, Ctrl with a letter its control character, Ctrl with
    // Escape or '[' Escape (27). A number beyond 255 is a character the callbacks cannot carry.
    const named = {Backspace: 8, Tab: 9, Enter: 13, Escape: 27, Delete: 127};
    const character = (event) => {
        if (event.key in named) {
            return named[event.key];
        }
        const characters = Array.from(event.key);
        if (characters.length !== 1) {
            return 0;
        }
        const code = characters[0].codePointAt(0);
        if (event.ctrlKey && !event.getModifierState('AltGraph')) {
            const lower = characters[0].toLowerCase();
            if (lower >= 'a' && lower <= 'z') {
                return lower.charCodeAt(0) - 96;
            }
            return lower === '[' ? 27 : 0;
        }
        return code >= 32 ? code : 0;
    };
    const specials = {
        F1: 1, F2: 2, F3: 3, F4: 4, F5: 5, F6: 6, F7: 7, F8: 8, F9: 9, F10: 10, F11: 11, F12: 12,
        ArrowLeft: 100, ArrowUp: 101, ArrowRight: 102, ArrowDown: 103, PageUp: 104,
        PageDown: 105, Home: 106, End: 107, Insert: 108,
        ShiftLeft: 112, ShiftRight: 113, ControlLeft: 114, ControlRight: 115, AltLeft: 116,
        AltRight: 117,
    };
    const special = (event) => specials[event.key] || specials[event.code] || 0;
    const scrollsThePage = new Set([' ', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
        'PageUp', 'PageDown', 'Home', 'End']);
    const isModifier = (event) => ['Shift', 'Control', 'Alt', 'Meta', 'AltGraph'].includes(event.key);

    // The pointer where the last mouse event left it, in drawing-buffer pixels, and the GLUT
    // buttons down.
    const pointer = {x: 0, y: 0};
    const buttonsDown = new Set();
    const place = (event) => {
        const rect = canvas.getBoundingClientRect();
        const x = rect.width > 0 ? (event.clientX - rect.left) * canvas.width / rect.width : 0;
        const y = rect.height > 0 ? (event.clientY - rect.top) * canvas.height / rect.height : 0;
        const moved = Math.floor(x) !== pointer.x || Math.floor(y) !== pointer.y;
        pointer.x = Math.floor(x);
        pointer.y = Math.floor(y);
        return moved;
    };
    const call = (callback, ...args) => {
        if (callback) getWasmTableEntry(callback)(...args);
    };
    const keyCall = (callback, key) => call(callback, key, pointer.x, pointer.y);

    const press = (event) => {
        namesDown.add(event.key);
        // A chord with Alt or Meta is the browser's: the demo does not see it.
        if (!isModifier(event) && (event.altKey || event.metaKey) &&
            !event.getModifierState('AltGraph')) {
            return;
        }
        const key = character(event);
        const specialKey = key === 0 ? special(event) : 0;
        const callbackKey = (key > 0 && key < 256) || specialKey !== 0;
        // The demo's keys are kept from the browser, except a chord of Ctrl with a character
        // (Ctrl+R, Ctrl+F), which the demo sees too; Ctrl with Escape is the demo's.
        const used = key > 0 && key < 256 ? _KestoverUsesKey(key) !== 0 :
            specialKey !== 0 && _KestoverUsesSpecialKey(specialKey) !== 0;
        if (scrollsThePage.has(event.key) ||
            (used && (!event.ctrlKey || key === 27 || specialKey !== 0))) {
            event.preventDefault();
        }
        const slot = event.code ? Module.kestoverKeySlot(event.code) : 0;
        if (callbackKey && event.repeat && slot !== 0 && !pressedAs.has(event.code)) {
            // Held since before the page had the focus: down together with the keys held here.
            const slots = [slot];
            for (const code of pressedAs.keys()) slots.push(Module.kestoverKeySlot(code));
            news.push({keysDown: slots});
        }
        GLUT.saveModifiers(event);
        if (key >= 256) {
            news.push({character: key});
        } else if (key !== 0) {
            pressedAs.set(event.code, {key});
            keyCall(GLUT.keyboardFunc, key);
        } else if (specialKey !== 0) {
            pressedAs.set(event.code, {specialKey});
            keyCall(GLUT.specialFunc, specialKey);
        }
    };
    const release = (event) => {
        namesDown.delete(event.key);
        GLUT.saveModifiers(event);
        const pressed = pressedAs.get(event.code);
        pressedAs.delete(event.code);
        const key = pressed ? pressed.key : character(event);
        if (key !== undefined && key !== 0 && key < 256) {
            keyCall(GLUT.keyboardUpFunc, key);
            return;
        }
        const specialKey = pressed ? pressed.specialKey : special(event);
        if (specialKey) {
            keyCall(GLUT.specialUpFunc, specialKey);
        }
    };
    const handle = (event, handler) => {
        Module.kestoverKeyEvent = event;
        try {
            handler(event);
        } finally {
            Module.kestoverKeyEvent = null;
        }
    };

    // DOM buttons 0, 1, 2 are GLUT's left, middle and right, as are the bits 1, 4, 2 of `buttons`.
    const glutButton = [0, 1, 2];
    const buttonBit = [1, 4, 2];
    const letGo = (button) => {
        buttonsDown.delete(button);
        call(GLUT.mouseFunc, button, 1, pointer.x, pointer.y);
    };
    const letGoOfAll = () => {
        for (const button of [...buttonsDown]) letGo(button);
    };
    const mouseDown = (event) => {
        const button = glutButton[event.button];
        if (event.target !== canvas || button === undefined) return;
        event.preventDefault();
        place(event);
        GLUT.saveModifiers(event);
        buttonsDown.add(button);
        call(GLUT.mouseFunc, button, 0, pointer.x, pointer.y);
    };
    const mouseUp = (event) => {
        const button = glutButton[event.button];
        if (!buttonsDown.has(button)) return;
        place(event);
        GLUT.saveModifiers(event);
        letGo(button);
    };
    const mouseMove = (event) => {
        const moved = place(event);
        GLUT.saveModifiers(event);
        // A release outside the browser's window, or while another tab was in front, never came.
        for (const button of [...buttonsDown]) {
            if ((event.buttons & buttonBit[button]) === 0) letGo(button);
        }
        if (!moved) return;
        if (buttonsDown.size > 0) {
            call(GLUT.motionFunc, pointer.x, pointer.y);
        } else if (event.target === canvas) {
            call(GLUT.passiveMotionFunc, pointer.x, pointer.y);
        }
    };
    const wheel = (event) => {
        event.preventDefault();
        if (event.deltaY === 0) return;
        place(event);
        GLUT.saveModifiers(event);
        const button = event.deltaY < 0 ? 3 : 4;
        call(GLUT.mouseFunc, button, 0, pointer.x, pointer.y);
        call(GLUT.mouseFunc, button, 1, pointer.x, pointer.y);
    };

    window.removeEventListener('keydown', GLUT.onKeydown, true);
    window.removeEventListener('keyup', GLUT.onKeyup, true);
    window.removeEventListener('mousemove', GLUT.onMousemove, true);
    window.removeEventListener('mousedown', GLUT.onMouseButtonDown, true);
    window.removeEventListener('mouseup', GLUT.onMouseButtonUp, true);
    window.removeEventListener('mousewheel', GLUT.onMouseWheel, true);
    window.removeEventListener('DOMMouseScroll', GLUT.onMouseWheel, true);
    window.addEventListener('keydown', (event) => handle(event, press), true);
    window.addEventListener('keyup', (event) => handle(event, release), true);
    window.addEventListener('mousemove', mouseMove, true);
    window.addEventListener('mousedown', mouseDown, true);
    window.addEventListener('mouseup', mouseUp, true);
    canvas.addEventListener('wheel', wheel, {passive: false});
    // The releases of what is held now go elsewhere.
    const lost = () => {
        namesDown.clear();
        pressedAs.clear();
        letGoOfAll();
    };
    window.addEventListener('blur', lost, true);
    document.addEventListener('visibilitychange', () => {
        if (document.hidden) lost();
    });
});

EM_JS(int, DomKeyIsDown, (const char* name), {
    return Module.kestoverKeysDown && Module.kestoverKeysDown.has(UTF8ToString(name)) ? 1 : 0;
});

// The slot from 1 on of the physical key (KeyboardEvent.code) of the key event being handled,
// the same for its press and its release whatever the modifiers; 0 outside a key event or once
// every slot is taken.
EM_JS(int, CurrentPhysicalKey, (), {
    const event = Module.kestoverKeyEvent;
    return event && event.code ? Module.kestoverKeySlot(event.code) : 0;
});

// Takes the oldest news waiting into `values`: a character (1, the code point) or the keys down
// (2, then their slots, as many as fit). Returns how many values it wrote, 0 when none waits.
EM_JS(int, TakeWaitingNews, (unsigned* values, int capacity), {
    const item = Module.kestoverKeyNews && Module.kestoverKeyNews.shift();
    if (!item) {
        return 0;
    }
    const written = item.character !== undefined ? [1, item.character] : [2, ...item.keysDown];
    const count = Math.min(written.length, capacity);
    for (let i = 0; i < count; i++) {
        HEAPU32[(values >> 2) + i] = written[i];
    }
    return count;
});
// clang-format on

extern "C" {
// Asked by the key listener, before the key reaches the callbacks, whether to keep the key from
// the browser.
EMSCRIPTEN_KEEPALIVE int KestoverUsesKey(int character) {
    return panel::UsesKey(static_cast<unsigned char>(character)) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int KestoverUsesSpecialKey(int key) {
    return panel::UsesSpecialKey(key) ? 1 : 0;
}
}

void ListenToInput() { ListenToKeysAndMouse(static_cast<int>(kUnknownPhysicalKey)); }

std::vector<KeyboardNews> TakeInputNews() {
    std::vector<KeyboardNews> news;
    std::array<unsigned, 64> values{};
    for (int count;
         (count = TakeWaitingNews(values.data(), static_cast<int>(values.size()))) > 0;) {
        if (values[0] == 1) {
            KeyboardNews item{KeyboardNews::Kind::Character};
            item.character = values[1];
            news.push_back(item);
        } else {
            KeyboardNews item{KeyboardNews::Kind::KeysDown};
            for (int i = 1; i < count; ++i) {
                item.keys.set(values[i]);
            }
            news.push_back(item);
        }
    }
    return news;
}

// Every key event reaches the program through a callback while its DOM event is at hand, and
// what waits from the events before it comes first; its physical key is the event's own.
KeyEvent TakeKeyEvent(bool, unsigned char character) {
    return {PhysicalKey(character), TakeInputNews()};
}

// The DOM's names of the keys: the Escape key's, and the character that the other gives.
bool KeyIsDown(NamedKey key) { return DomKeyIsDown(key == NamedKey::Escape ? "Escape" : "[") != 0; }

// A browser repeats a held key with key presses alone and sends the release when it goes up.
void StartWatchingKeyboard() {}

unsigned PhysicalKey(unsigned char key) {
    const int slot = CurrentPhysicalKey();
    return slot != 0 ? static_cast<unsigned>(slot) : kUnknownPhysicalKey + key;
}
