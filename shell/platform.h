// What the shell needs from the platform beyond GLUT and OpenGL: the window's geometry, news of
// the main window, the state of a key, the physical key behind a character, the display's scale
// and the pacing of frames, and the ways the program ends. One interface, two implementations, the
// build choosing one: the desktop's on X11 (shell/x11/) and the browser's (shell/web/).
#pragma once

#include <bitset>
#include <vector>

//-------------------------------------------------------------------------------------------------
// The window's geometry
//-------------------------------------------------------------------------------------------------

// The window's size and place, as the command line's -geometry gives them in X's own form
// (WIDTHxHEIGHT+X+Y, every part optional).
struct WindowGeometry {
    int width;
    int height;
    bool placed = false;  // a position was given; otherwise the window system chooses
    // The window's offset from the screen's left (top) edge, or with fromRight (fromBottom) that of
    // its right (bottom) edge from the screen's, counted inwards: "-0-0" is the bottom-right
    // corner.
    int x = 0;
    int y = 0;
    bool fromRight = false;
    bool fromBottom = false;
};

// Takes every "-geometry WIDTHxHEIGHT+X+Y" out of the arguments, so that the windowing library,
// which reads a size that a position-only geometry never gave, sees none; the last one counts. A
// dimension the geometry leaves out or gives as 0 keeps the default. Text that is not a geometry,
// or a -geometry with nothing after it, is ignored with one line on stderr naming it.
WindowGeometry TakeWindowGeometry(int* argc, char** argv, int defaultWidth, int defaultHeight);

// Hands the geometry's size to the windowing library for the window created next.
void ApplyWindowGeometry(const WindowGeometry& geometry);

// Moves a placed window where the geometry puts a window of the size it will have, which may be
// another than it opened with; negative positions included, which the windowing library's own
// initial position drops. Call once the window exists.
void PlaceWindow(const WindowGeometry& geometry, int width, int height);

//-------------------------------------------------------------------------------------------------
// The display: its scale, and the pacing of frames
//-------------------------------------------------------------------------------------------------

// Device pixels per pixel of the program's layout, which the panel's font and sizes, the text
// lines and the points are drawn at; the window's size is in device pixels already. 1 on the
// desktop; in the browser the page's device pixel ratio, capped at 2, as it was when the window
// last took its size (every change of the ratio resizes the window).
float DisplayScale();

// Has `tick` called once, when the next of `framesPerSecond` frames a second is due: on the
// desktop after the windowing library's timer of a whole number of milliseconds (16 for 60), in
// the browser at the display refresh that the frame falls on, whatever the display's rate. The
// tick asks for the next one itself.
void AskForFrameTick(int framesPerSecond, void (*tick)(int));

//-------------------------------------------------------------------------------------------------
// The window watch: what the window system tells of the main window and its keyboard that the
// windowing library drops or never asks for: the window's destruction, the keyboard focus and the
// keys down when it comes, key events that give no character the library passes, and which
// physical key each key event is. On X11 it watches through the windowing library's own
// connection, so that the program needs no other and sees the events in the order they came; in
// the browser it watches the window's blur, a hidden page and the page's key events.
//-------------------------------------------------------------------------------------------------

// Every physical key is below this.
constexpr unsigned kPhysicalKeys = 512;
// Characters that no key of the keyboard gives get slots of their own from here on.
constexpr unsigned kUnknownPhysicalKey = 256;

// Something the keyboard did that no key callback carried.
struct KeyboardNews {
    enum class Kind {
        Released,   // `key` went up, and no release callback told of it
        FocusLost,  // key events no longer come to the window: every key counts as up
        KeysDown,   // the focus came: `keys` were down then, pressed elsewhere or before
        Character,  // a press gave `character`, a Unicode code point the library does not pass
    };
    Kind kind;
    unsigned key = 0;
    std::bitset<kPhysicalKeys> keys{};
    unsigned character = 0;
};

// What the window system has told of the main window since it was last asked.
struct WindowNews {
    bool destroyed = false;              // another client destroyed it
    std::vector<KeyboardNews> keyboard;  // in the order it came
};

// Starts watching the main window. Call once the main window exists and its GL context is current.
void WatchWindow();

// Takes only what the window system has already sent, so it is cheap enough for every frame tick;
// every key event read by then has been handled.
WindowNews ReadWindowNews();

// A key event that reached a key callback of the windowing library, with `character`.
struct KeyEvent {
    unsigned key;                      // the physical key it came from
    std::vector<KeyboardNews> before;  // what came before it, in order, that no callback carried
};

// Call first in the windowing library's key press and release callbacks: which physical key the
// event came from, whatever character it arrives as. A character that no event gave (a tool
// calling the callback) is looked up with PhysicalKey.
KeyEvent TakeKeyEvent(bool press, unsigned char character);

// The keys the shell asks about by name, whatever a character turns them into.
enum class NamedKey {
    Escape,
    BracketLeft,  // the key that gives '['
};

// Whether the key is down now, as the window system knows it (on X11 one round trip). False
// when the window system cannot tell.
bool KeyIsDown(NamedKey key);

// Starts watching the keyboard: from then on a held key repeats with presses alone, without a
// release before each one, so that a release always means the key went up. Call with the GL
// context current.
void StartWatchingKeyboard();

// The physical key that gives a character now, for a character no key event brought: the X
// keycode, which a character shares with its shifted forms ('4' and '$', 'a' and 'A');
// characters that no key of the keyboard gives get slots of their own above 255.
unsigned PhysicalKey(unsigned char key);

//-------------------------------------------------------------------------------------------------
// The process
//-------------------------------------------------------------------------------------------------

// Sets the process up as the platform's programs run best; call first, before the shell
// allocates anything.
void PrepareProcess();

//-------------------------------------------------------------------------------------------------
// Exit paths: the ways the program ends that the window system starts rather than the user; each
// ends the process once, with the status it means.
//-------------------------------------------------------------------------------------------------

// Call once the main window exists and its GL context is current, after whatever else is
// registered with atexit to run before the windowing library's own clean-up at exit.
//   - From then on ExitUnderWay tells whether exit has begun, whoever called it: Escape, Quit,
//     a close, or Xlib's handler of a lost X connection (status 1).
//   - X errors that name the main window as gone are taken as news of its loss, not as faults.
//   - A close by the window manager ends the program with status 0.
void WatchExitPaths();

// True once exit has begun. The windowing library's clean-up at exit closes the window, which
// calls the close callback; that callback must then not call exit a second time.
bool ExitUnderWay();

// Ends the program with the status: Escape, Quit and a close come here.
void EndProgram(int status);

// Ends the program with status 1 and one line on stderr once another client has destroyed the
// main window: when the window watch tells of it (`destroyNotified`), or when a frame in flight
// met the loss. The windowing library receives the window's DestroyNotify too but drops it, and a
// destroyed window is first unmapped, which stops all drawing; so no X error need ever tell of
// the loss, and only the watch is told in every case.
void EndIfWindowDestroyed(bool destroyNotified);
