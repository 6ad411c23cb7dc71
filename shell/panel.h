// The control panel docked on the right edge of the main window, and the routing of the main
// window's events through it: the panel sees reshapes, keys and mouse buttons first and decides
// whether the shell's callbacks get them.
#pragma once

#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "shell/settings.h"

namespace panel {

// The shell's variables that the controls read and write directly, and the button actions.
struct Bindings {
    Settings* settings;
    float* hz;
    int32* testSelection;
    int32 testCount;  // registry elements before the terminator
    void (*pause)(int id);
    void (*singleStep)(int id);
    void (*restart)(int id);
    void (*exit)(int code);
};

// The shell's callbacks for the main window. The panel installs its own handlers on the window
// and forwards to these: reshapes always; key presses, special keys and mouse buttons unless the
// panel takes them; key releases and motion always, after the panel has seen them.
void SetReshapeFunc(void (*function)(int w, int h));
void SetKeyboardFunc(void (*function)(unsigned char key, int x, int y));
void SetSpecialFunc(void (*function)(int key, int x, int y));
void SetMouseFunc(void (*function)(int button, int state, int x, int y));
void SetMotionFunc(void (*function)(int x, int y));
void SetKeyboardUpFunc(void (*function)(unsigned char key, int x, int y));

// The handlers the panel installs on the window, exactly as the windowing library calls them;
// the shell puts its own before the key handlers, which learn the physical key and then call
// these. Tools that feed events without going through the window system call these.
void HandleReshape(int w, int h);
void HandleKeyboard(unsigned char key, int x, int y);
void HandleKeyboardUp(unsigned char key, int x, int y);
void HandleSpecial(int key, int x, int y);
void HandleSpecialUp(int key, int x, int y);
void HandleMouse(int button, int state, int x, int y);
void HandleMotion(int x, int y);
void HandlePassiveMotion(int x, int y);

// A character typed that the windowing library does not pass (outside Latin-1, e.g. the minus
// sign U+2212), as a Unicode code point: a text field being edited takes it.
void HandleCharacter(unsigned character);

// The window lost the keyboard focus: every key the panel holds as down is let go.
void ReleaseKeys();

// Builds the panel in the given window, bound to the shell's variables, and lays it out once so
// that its width is known before the first reshape.
void Create(int window, const Bindings& bindings);

// Folds the panel away (false) or shows it again: while folded it draws nothing, takes no event
// and leaves the whole window to the world view. Shown at start.
void SetShown(bool shown);

// Scrolls the controls by `pixels`, down for positive, from the next frame on; within the
// panel's limits.
void ScrollBy(float pixels);

// The part of the window left to the world view, in pixels from the bottom-left corner.
void GetViewportArea(int32* x, int32* y, int32* w, int32* h);

// Runs the panel's frame and draws it over the world, with the whole window as its viewport;
// every OpenGL state it touches is restored. A button clicked in this frame runs its action
// afterwards, with id 0. Nothing is drawn while the window has no area.
void Draw();

// The panel's controls, top to bottom, each row with every fact about its control: what it is,
// its label, the variable it writes, its limits and step, its tooltip and its key. The panel
// draws and explains its controls from these rows, and the tests find them by them.
enum class ControlKind {
    Heading,         // a line of text
    TestList,        // a drop-down list of the registry; writes the selection
    Separator,       // a line across the panel
    WholeField,      // a number field with "-" and "+"; writes an integer of the Settings
    NumberField,     // the same for a float of the shell's
    CheckBox,        // writes a flag of the Settings
    Frame,           // a titled frame around the framed check boxes that follow it
    FramedCheckBox,  // a check box in the frame above it
    Button,          // runs one of the shell's actions once its frame is over
};

struct Control {
    ControlKind kind;
    const char* label;  // shown beside or on the control; the list's ("##tests") only names it
    // The variable it writes or the action it runs, whichever its kind has.
    int32 Settings::*setting = nullptr;           // WholeField, CheckBox, FramedCheckBox
    float* Bindings::*shellNumber = nullptr;      // NumberField
    int32* Bindings::*shellChoice = nullptr;      // TestList
    void (*Bindings::*action)(int id) = nullptr;  // Button
    double low = 0.0, high = 0.0;                 // number fields: the value is clamped to these
    double step = 0.0;                            // number fields: per click on "-" or "+"
    const char* format = nullptr;                 // number fields: how the value is shown
    const char* tooltip = nullptr;                // what it does; number fields add their limits
    const char* key = nullptr;                    // the keys that do the same, as a sentence
    const char* note = nullptr;                   // a second paragraph of the tooltip
    bool noteFromTest = false;                    // the note is the current test's WorldDrawingNote
};
const std::vector<Control>& Controls();

// A check box, framed or not: a row that turns a flag of the Settings on and off.
inline bool IsCheckBox(const Control& control) {
    return control.kind == ControlKind::CheckBox || control.kind == ControlKind::FramedCheckBox;
}

// One row of the keys-and-mouse table that hovering the "Tests" heading shows, worded as in the
// README, which has the same table, with the keys it stands for: the characters the row's keys
// deliver to the key callbacks, for the tests that press every key the program has (and only
// those), and its special keys; both empty for the mouse.
struct KeyHelp {
    const char* input;
    std::string action;
    const char* characters = "";
    std::vector<int> specialKeys = {};  // GLUT_KEY_...
};
const std::vector<KeyHelp>& KeysAndMouse();

// Every key's character in the table, in the rows' order.
inline std::string KeyCharacters() {
    std::string characters;
    for (const KeyHelp& row : KeysAndMouse()) {
        characters += row.characters;
    }
    return characters;
}

// Whether the program acts on a key press giving the character, or on the special key: a key of
// the keys-and-mouse table, or any key a number field being edited takes (every character, and
// every special key but the function keys). A web page leaves the other keys to the browser.
bool UsesKey(unsigned char character);
bool UsesSpecialKey(int key);

}  // namespace panel
