// Lines of bitmap-font text, drawn at the current raster position as the windowing library's
// glutBitmapCharacter draws them, and the window size the screen text's pixel projection needs.
//
// With the drawing's caches on, a line drawn again (same font, same text, same position within a
// pixel) is drawn from an image of it made the second time it is seen: one textured quad on
// whole pixels instead of a bitmap and a save and restore of the pixel-store state per
// character; the same pixels. A line seen once is drawn character by character, so text that
// changes every frame costs what it did. The images belong to the OpenGL context they were made
// in: a different current context starts the cache afresh.
#pragma once

#include <box2d/box2d.h>

namespace screen_text {

// A line at window pixel (x, y), y measured down from the top edge, as the debug drawing's screen
// lines are drawn; and one at a world point through the current matrices, in the small fixed font.
// In the browser build these two and the window size are all there is: its text comes from a font
// of its own (screen_text_web.cpp), and the bitmap-font functions below are the desktop's.
void DrawAtPixel(int x, int y, const b2Color& color, const char* text);
void DrawAtPoint(const b2Vec2& point, const b2Color& color, const char* text);

// The window's size as its reshape callback reports it. With the caches on, WindowSize answers
// from it instead of asking the window system (a round trip to the X server) for every line.
void NoteWindowSize(int width, int height);
void WindowSize(int* width, int* height);

// Draws the text in the font (one of GLUT's bitmap fonts) at the current raster position and
// moves that position past it; from the cache when the caches are on.
void Draw(void* font, const char* text);

// The two ways Draw can take, for the test that holds them to the same pixels.
void DrawByCharacter(void* font, const char* text);
void DrawFromCache(void* font, const char* text);

}  // namespace screen_text
