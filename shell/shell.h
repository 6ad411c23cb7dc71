// The shell's entry points and window callbacks. The shell's state stays private to shell.cpp;
// this header is the narrow way in for the program, its tools and its tests.
#pragma once

#include <box2d/box2d.h>

#include "shell/settings.h"

class Test;

// What the arrow keys do, in metres; the keys table gives the user these values.
constexpr float kPanStep = 0.5f;      // the view's pan per arrow key, whatever the zoom
constexpr float kOriginShift = 2.0f;  // the world origin's shift per Ctrl+arrow

// How frames are paced once the shell is up.
enum class FramePacing {
    Timer,   // the platform's frame tick (AskForFrameTick) requests each redisplay (the program)
    Manual,  // the caller runs SimulationLoop itself (tests and tools)
};

// Creates the first test, opens the main window, registers the callbacks and builds the panel.
void StartShell(int* argc, char** argv, FramePacing pacing);
// Makes the registry's test of that name the one StartShell creates first, for tools that run
// one particular test; false, choosing nothing, when the registry has no test of that name.
bool ChooseFirstTest(const char* name);
// StartShell with the timer, then the windowing library's event loop; returns 0 if it ever ends.
int RunShell(int argc, char** argv);

// Window callbacks.
void SimulationLoop();
void Resize(int w, int h);
void Timer(int value);
void Keyboard(unsigned char key, int x, int y);
void KeyboardUp(unsigned char key, int x, int y);
void KeyboardSpecial(int key, int x, int y);
void Mouse(int button, int state, int x, int y);
void MouseMotion(int x, int y);

// The view and the panel as a touch screen moves them: a zoom by `factor` (below 1 closer, within
// the zoom's limits) that keeps the world point under pixel (x, y) where it is, the panel folded
// away or shown again, and its controls scrolled by pixels.
void ZoomViewAbout(int x, int y, float factor);
void ShowPanel(bool shown);
void ScrollPanel(float pixels);

// Control panel button actions; the id is the button's control id, 0.
void Pause(int id);
void SingleStep(int id);
void Restart(int id);
void Exit(int code);

b2Vec2 ConvertScreenToWorld(int x, int y);

// Read-only views of the shell's state, and the few settings a user can reach that tests need.
namespace shell_state {
Test* CurrentTest();
Settings& CurrentSettings();
float ViewZoom();
int32 TestIndex();
int32 TestSelection();
int32 TestCount();
int32 MainWindow();
bool RightButtonDown();
void ViewportArea(int32* x, int32* y, int32* w, int32* h);
}  // namespace shell_state
