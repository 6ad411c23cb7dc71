// A connection of the program's own to the X server, beside the windowing library's, that watches
// the main window for what that library drops or never asks for: the window's destruction and the
// loss of the keyboard focus. It also tells which keys are down.
#pragma once

// What the X server has told of the main window since it was last asked.
struct WindowNews {
    bool destroyed = false;  // another client destroyed it
    bool focusLost = false;  // key events no longer come to it
};

// Opens the connection and asks for the main window's news. Call once the main window exists and
// its GL context is current. Without a connection there is never any news.
void WatchWindow();

// Reads only what the X server has already sent, so it is cheap enough for every frame tick.
WindowNews ReadWindowNews();

// Whether the key that gives the key symbol (an X KeySym, e.g. XK_Escape) is down now, as the X
// server knows it: one round trip. False without a connection.
bool KeyIsDown(unsigned long keySymbol);
