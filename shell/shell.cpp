// The shell: program start-up, the one current test, the main window and its callbacks, the view
// (projection and pixel-to-world mapping), the frame loop, test switching, the panel's button
// actions and the keyboard and mouse routing.
//
// Index (search for "[SECTION]"):
//   [SECTION] State
//   [SECTION] The view's bounds and the test's replacement
//   [SECTION] Keys from the window system: Escape chords, physical keys, held keys and the focus
//   [SECTION] The view and the window's size
//   [SECTION] The frame loop
//   [SECTION] The panel's button actions
//   [SECTION] Keyboard and mouse callbacks
//   [SECTION] Start-up
//   [SECTION] The state tools and tests read (shell_state)
#include "shell/shell.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "harness/test.h"
#include "render/debug_draw.h"
#include "render/screen_text.h"
#include "shell/command_line.h"
#include "shell/held_keys.h"
#include "shell/leak_check.h"
#include "shell/panel.h"
#include "shell/platform.h"

namespace {

//-------------------------------------------------------------------------------------------------
// [SECTION] State
//-------------------------------------------------------------------------------------------------

constexpr float kViewHalfHeight = 25.0f;  // metres at zoom 1
constexpr float kZoomOutFactor = 1.1f;
constexpr float kZoomInFactor = 0.9f;
constexpr float kMaxZoom = 20.0f;
constexpr float kMinZoom = 0.02f;
constexpr int kFramesPerSecond = 60;  // each frame steps the world once
const b2Vec2 kHomeCenter(0.0f, 20.0f);

int32 testIndex = 0;
int32 testSelection = 0;
int32 testCount = 0;
TestEntry* entry = nullptr;
Test* test = nullptr;
Settings settings;
int32 width = 1280;
int32 height = 720;
int32 mainWindow = 0;
float settingsHz = 60.0f;
float viewZoom = 0.25f;
int32 tx = 0;
int32 ty = 0;
int32 tw = 0;
int32 th = 0;
// The largest window the renderer can draw, read from the GL context once it exists: Mesa's
// software renderer overruns its buffers when it copies a larger frame to the screen.
GLint maxWindowSize[2] = {0, 0};
bool tooLargeToDraw = false;  // the window is beyond that size, until the smaller one it was
                              // given arrives; nothing is drawn meanwhile
bool rMouseDown = false;
b2Vec2 lastp(0.0f, 0.0f);
HeldKeys heldKeys;  // tells the auto-repeat of a held key from a new press
// The physical key of the key event being handled, when the window system sent it; a key from a
// tool calling the callbacks is looked up by its character.
std::optional<unsigned> eventKey;
// The press being handled, recorded before the panel sees it: a press the panel takes (Escape
// that ends an edit or closes a list) is still held, so that its repeats, when they reach the
// shell, are known as repeats.
std::optional<HeldKeys::Press> recordedPress;

//-------------------------------------------------------------------------------------------------
// [SECTION] The view's bounds and the test's replacement
//-------------------------------------------------------------------------------------------------

// The world rectangle the view shows. False while the viewport has no area (a minimised window),
// when there is nothing to map onto and the view is kept as it was.
bool ViewBounds(b2Vec2* lower, b2Vec2* upper) {
    if (tw <= 0 || th <= 0) {
        return false;
    }
    const float ratio = static_cast<float>(tw) / static_cast<float>(th);
    b2Vec2 extents(ratio * kViewHalfHeight, kViewHalfHeight);
    extents *= viewZoom;
    *lower = settings.viewCenter - extents;
    *upper = settings.viewCenter + extents;
    return true;
}

// Deletes the current test, if any, before its replacement is made: two never exist at once.
void ReplaceTest() {
    delete test;
    test = nullptr;
    entry = &g_testEntries[testIndex];
    test = entry->create();
}

void ResizeView() { Resize(width, height); }

//-------------------------------------------------------------------------------------------------
// [SECTION] Keys from the window system: Escape chords, physical keys, held keys and the focus
//-------------------------------------------------------------------------------------------------

// The windowing library reports Ctrl+[ and Ctrl+3 as character 27, as it does the Escape key.
// Without Ctrl only the Escape key gives 27; with Ctrl the X server tells which key is down. A
// key already let go when it is asked (a scripted tap) is taken for a chord, not for Escape:
// losing the program to a chord would be worse than a Ctrl+Escape that must be pressed again.
// Returns the key the shell acts on: 27 for the Escape key, '[' for Ctrl+[, 0 for another chord
// that gives 27; any other key unchanged. Call only from the key callback.
unsigned char ShellKey(unsigned char key) {
    if (key != 27 || (glutGetModifiers() & GLUT_ACTIVE_CTRL) == 0 || KeyIsDown(NamedKey::Escape)) {
        return key;
    }
    return KeyIsDown(NamedKey::BracketLeft) ? '[' : 0;
}

unsigned EventKey(unsigned char key) { return eventKey ? *eventKey : PhysicalKey(key); }

// The window lost the keyboard focus, so the releases of the keys held now go elsewhere: each is
// let go as if its release had come, and the next press of any key acts.
void ReleaseHeldKeys() {
    for (const unsigned char key : heldKeys.ReleaseAll()) {
        KeyboardUp(key, 0, 0);
    }
    panel::ReleaseKeys();
}

// A held key went up without a release callback (under another layout it gave no character the
// windowing library passes, or it went up while another window had the focus): its release goes
// the way of any other, as the character it was pressed as.
void ReleaseUnseen(unsigned physical) {
    if (const std::optional<unsigned char> pressedAs = heldKeys.PressedAs(physical)) {
        eventKey = physical;
        panel::HandleKeyboardUp(*pressedAs, 0, 0);
        eventKey.reset();
    }
}

void TakeKeyboardNews(const std::vector<KeyboardNews>& news) {
    for (const KeyboardNews& item : news) {
        switch (item.kind) {
            case KeyboardNews::Kind::Released: ReleaseUnseen(item.key); break;
            case KeyboardNews::Kind::FocusLost: ReleaseHeldKeys(); break;
            case KeyboardNews::Kind::KeysDown:
                for (const unsigned physical : heldKeys.FocusCameWith(item.keys)) {
                    ReleaseUnseen(physical);
                }
                break;
            case KeyboardNews::Kind::Character: panel::HandleCharacter(item.character); break;
        }
    }
}

// The windowing library's key callbacks: the platform tells which physical key each event came
// from, and what came before it that no callback carried, which is taken in first.
void KeyPressed(unsigned char key, int x, int y) {
    const KeyEvent event = TakeKeyEvent(true, key);
    TakeKeyboardNews(event.before);
    eventKey = event.key;
    recordedPress = heldKeys.Pressed(event.key, key);
    panel::HandleKeyboard(key, x, y);
    recordedPress.reset();
    eventKey.reset();
}

void KeyReleased(unsigned char key, int x, int y) {
    const KeyEvent event = TakeKeyEvent(false, key);
    TakeKeyboardNews(event.before);
    eventKey = event.key;
    // What the same key pressed is released, whatever character the release arrives as.
    panel::HandleKeyboardUp(heldKeys.PressedAs(event.key).value_or(key), x, y);
    eventKey.reset();
}

//-------------------------------------------------------------------------------------------------
// [SECTION] The view and the window's size
//-------------------------------------------------------------------------------------------------

// Asks the window system for the given size, cut to what the renderer can draw.
void ReshapeWithinDrawableSize(int w, int h) {
    glutReshapeWindow(std::min(w, maxWindowSize[0]), std::min(h, maxWindowSize[1]));
}

}  // namespace

b2Vec2 ConvertScreenToWorld(int x, int y) {
    b2Vec2 lower;
    b2Vec2 upper;
    if (!ViewBounds(&lower, &upper)) {
        return settings.viewCenter;
    }
    const float u = static_cast<float>(x) / static_cast<float>(tw);
    // The difference is formed in 64 bits: a pixel far outside the window must not overflow.
    const float v = static_cast<float>(static_cast<int64_t>(th) - y) / static_cast<float>(th);
    return b2Vec2((1.0f - u) * lower.x + u * upper.x, (1.0f - v) * lower.y + v * upper.y);
}

void Resize(int w, int h) {
    tooLargeToDraw = w > maxWindowSize[0] || h > maxWindowSize[1];
    if (tooLargeToDraw) {
        // The size the window has now, not the one reported: a later resize to a size that can
        // be drawn, already made, is not undone.
        ReshapeWithinDrawableSize(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
        return;
    }
    width = w;
    height = h;
    SetDrawingScale(DisplayScale());
    screen_text::NoteWindowSize(w, h);
    panel::GetViewportArea(&tx, &ty, &tw, &th);
    glViewport(tx, ty, tw, th);

    b2Vec2 lower;
    b2Vec2 upper;
    if (!ViewBounds(&lower, &upper)) {
        return;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(lower.x, upper.x, lower.y, upper.y);
}

//-------------------------------------------------------------------------------------------------
// [SECTION] The frame loop
//-------------------------------------------------------------------------------------------------

void SimulationLoop() {
    if (tooLargeToDraw) {
        return;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const b2Vec2 oldCenter = settings.viewCenter;
    settings.hz = settingsHz;
    test->Step(&settings);

    // A comparison with a NaN counts as a change. The camera move shows from the next frame on.
    if (!(oldCenter.x == settings.viewCenter.x) || !(oldCenter.y == settings.viewCenter.y)) {
        ResizeView();
    }

    test->DrawTitle(entry->name);
    panel::Draw();
    glutSwapBuffers();

    if (testSelection != testIndex) {
        testIndex = testSelection;
        ReplaceTest();
        viewZoom = 1.0f;
        settings.viewCenter = kHomeCenter;
        ResizeView();
    }
}

void Timer(int) {
    // Once the program is ending no frame is asked for: in the browser the page lives on after it.
    if (ExitUnderWay()) {
        return;
    }
    const WindowNews news = ReadWindowNews();
    EndIfWindowDestroyed(news.destroyed);
    TakeKeyboardNews(news.keyboard);
    glutSetWindow(mainWindow);
    glutPostRedisplay();
    AskForFrameTick(kFramesPerSecond, Timer);
}

//-------------------------------------------------------------------------------------------------
// [SECTION] The panel's button actions
//-------------------------------------------------------------------------------------------------

void Pause(int) { settings.pause = settings.pause ? 0 : 1; }

void SingleStep(int) {
    settings.pause = 1;
    settings.singleStep = 1;
}

void Restart(int) {
    ReplaceTest();
    ResizeView();
}

void Exit(int code) { EndProgram(code); }

//-------------------------------------------------------------------------------------------------
// [SECTION] Keyboard and mouse callbacks
//-------------------------------------------------------------------------------------------------

void Keyboard(unsigned char key, int, int) {
    // A toggle acts once per press of the key, however long it is held; the test's keys are
    // toggles or held drive keys, for which a repeat adds nothing either. Zoom, restart, the
    // bomb and the test list repeat while their key is held.
    const HeldKeys::Press press =
        recordedPress ? *recordedPress : heldKeys.Pressed(EventKey(key), key);
    recordedPress.reset();
    const bool repeat = press == HeldKeys::Press::Repeat;
    switch (ShellKey(key)) {
        case 27:
            // Only a press of its own quits: not a repeat of an Escape that closed the list or
            // ended an edit, nor one that was down before the window had the focus.
            if (press == HeldKeys::Press::New) {
                Exit(0);
            }
            break;
        case 'z':
            viewZoom = b2Min(viewZoom * kZoomOutFactor, kMaxZoom);
            ResizeView();
            break;
        case 'x':
            viewZoom = b2Max(viewZoom * kZoomInFactor, kMinZoom);
            ResizeView();
            break;
        case 'r': ReplaceTest(); break;
        case ' ':
            if (test) {
                test->LaunchBomb();
            }
            break;
        case 'p':
            if (!repeat) {
                Pause(0);
            }
            break;
        case '[':
            --testSelection;
            if (testSelection < 0) {
                testSelection = testCount - 1;
            }
            break;
        case ']':
            ++testSelection;
            if (testSelection == testCount) {
                testSelection = 0;
            }
            break;
        default:
            if (test && !repeat) {
                test->Keyboard(key);
            }
            break;
    }
}

void KeyboardUp(unsigned char key, int, int) {
    const std::optional<unsigned char> pressedAs = heldKeys.Released(EventKey(key));
    if (test) {
        test->KeyboardUp(pressedAs.value_or(key));
    }
}

void KeyboardSpecial(int key, int, int) {
    const bool ctrl = glutGetModifiers() == GLUT_ACTIVE_CTRL;
    b2Vec2 pan(0.0f, 0.0f);
    switch (key) {
        case GLUT_KEY_LEFT: pan.Set(-kPanStep, 0.0f); break;
        case GLUT_KEY_RIGHT: pan.Set(kPanStep, 0.0f); break;
        case GLUT_KEY_DOWN: pan.Set(0.0f, -kPanStep); break;
        case GLUT_KEY_UP: pan.Set(0.0f, kPanStep); break;
        case GLUT_KEY_HOME:
            viewZoom = 1.0f;
            settings.viewCenter = kHomeCenter;
            ResizeView();
            return;
        default: return;
    }

    if (ctrl) {
        // Ctrl moves the world origin 2 m against the direction the arrow would pan.
        const float shiftPerPan = -kOriginShift / kPanStep;
        test->ShiftOrigin(shiftPerPan * pan);
    } else {
        settings.viewCenter += pan;
        ResizeView();
    }
}

void Mouse(int button, int state, int x, int y) {
    if (button == GLUT_LEFT_BUTTON) {
        const int modifiers = glutGetModifiers();
        const b2Vec2 p = ConvertScreenToWorld(x, y);
        if (state == GLUT_DOWN) {
            if (modifiers == GLUT_ACTIVE_SHIFT) {
                test->ShiftMouseDown(p);
            } else {
                test->MouseDown(p);
            }
        } else if (state == GLUT_UP) {
            test->MouseUp(p);
        }
    } else if (button == GLUT_RIGHT_BUTTON) {
        if (state == GLUT_DOWN) {
            lastp = ConvertScreenToWorld(x, y);
            rMouseDown = true;
        } else if (state == GLUT_UP) {
            rMouseDown = false;
        }
    }
}

void MouseMotion(int x, int y) {
    const b2Vec2 p = ConvertScreenToWorld(x, y);
    test->MouseMove(p);

    if (rMouseDown) {
        settings.viewCenter -= p - lastp;
        ResizeView();
        lastp = ConvertScreenToWorld(x, y);
    }
}

void ZoomViewAbout(int x, int y, float factor) {
    const b2Vec2 before = ConvertScreenToWorld(x, y);
    viewZoom = b2Clamp(viewZoom * factor, kMinZoom, kMaxZoom);
    settings.viewCenter += before - ConvertScreenToWorld(x, y);
    ResizeView();
}

void ShowPanel(bool shown) { panel::SetShown(shown); }

void ScrollPanel(float pixels) { panel::ScrollBy(pixels); }

//-------------------------------------------------------------------------------------------------
// [SECTION] Start-up
//-------------------------------------------------------------------------------------------------

void StartShell(int* argc, char** argv, FramePacing pacing) {
    PrepareProcess();
    OpenClosedStandardDescriptors();
    testCount = 0;
    while (g_testEntries[testCount].create != nullptr) {
        ++testCount;
    }
    testIndex = b2Clamp(testIndex, 0, testCount - 1);
    testSelection = testIndex;

    // The first test is made before the windowing library exists: constructors never touch GL.
    entry = &g_testEntries[testIndex];
    test = entry->create();

    // What the renderer can draw is known only once the window's GL context exists, and a window
    // opened beyond it leaves the renderer with buffers it cannot fill. So the window opens no
    // larger than the default, and a larger size asked for follows, cut to what can be drawn.
    const WindowGeometry asked = TakeWindowGeometry(argc, argv, width, height);
    glutInit(argc, argv);
    WindowGeometry opened = asked;
    opened.width = std::min(asked.width, width);
    opened.height = std::min(asked.height, height);
    ApplyWindowGeometry(opened);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    char title[32];
    std::snprintf(title, sizeof title, "Box2D Version %d.%d.%d", b2_version.major, b2_version.minor,
                  b2_version.revision);
    mainWindow = glutCreateWindow(title);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxWindowSize);
    if (asked.width != opened.width || asked.height != opened.height) {
        ReshapeWithinDrawableSize(asked.width, asked.height);
    }
    // Placed for the size it is about to have, not the one it opened with.
    PlaceWindow(asked, std::min(asked.width, maxWindowSize[0]),
                std::min(asked.height, maxWindowSize[1]));
    width = glutGet(GLUT_WINDOW_WIDTH);
    height = glutGet(GLUT_WINDOW_HEIGHT);
    CheckLeaksBeforeGraphicsTeardown();
    StartWatchingKeyboard();
    WatchWindow();
    WatchExitPaths();

    glutDisplayFunc(SimulationLoop);
    panel::SetReshapeFunc(Resize);
    panel::SetKeyboardFunc(Keyboard);
    panel::SetSpecialFunc(KeyboardSpecial);
    panel::SetMouseFunc(Mouse);
    panel::SetMotionFunc(MouseMotion);
    panel::SetKeyboardUpFunc(KeyboardUp);

    panel::Create(mainWindow, {&settings, &settingsHz, &testSelection, testCount, Pause, SingleStep,
                               Restart, Exit});
    glutKeyboardFunc(KeyPressed);
    glutKeyboardUpFunc(KeyReleased);

    if (pacing == FramePacing::Timer) {
        AskForFrameTick(kFramesPerSecond, Timer);
    } else {
        // No event loop delivers the first reshape; apply the view now.
        ResizeView();
    }
}

bool ChooseFirstTest(const char* name) {
    for (int32 i = 0; g_testEntries[i].create != nullptr; ++i) {
        if (std::strcmp(g_testEntries[i].name, name) == 0) {
            testIndex = i;
            testSelection = i;
            return true;
        }
    }
    return false;
}

int RunShell(int argc, char** argv) {
    StartShell(&argc, argv, FramePacing::Timer);
    glutMainLoop();
    return 0;
}

//-------------------------------------------------------------------------------------------------
// [SECTION] The state tools and tests read (shell_state)
//-------------------------------------------------------------------------------------------------

namespace shell_state {
Test* CurrentTest() { return test; }
Settings& CurrentSettings() { return settings; }
float ViewZoom() { return viewZoom; }
int32 TestIndex() { return testIndex; }
int32 TestSelection() { return testSelection; }
int32 TestCount() { return testCount; }
int32 MainWindow() { return mainWindow; }
bool RightButtonDown() { return rMouseDown; }
void ViewportArea(int32* x, int32* y, int32* w, int32* h) {
    *x = tx;
    *y = ty;
    *w = tw;
    *h = th;
}
}  // namespace shell_state
