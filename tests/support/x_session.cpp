/*
 * Finds the program's window by walking the X window tree, and moves it, reads it and sends it
 * input. Xlib calls made here without a display argument use the one connection from
 * XConnection(), and the setxkbmap and xdotool commands are pointed at that connection's display,
 * so all of them act on the same server.
 */
#include "support/x_session.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testing_support {

namespace {

constexpr char kProgramTitle[] = "Box2D Version";

// Adds the windows below the parent, going down as many levels as depth says: with 2, its children
// and their children. A failed query adds nothing for that branch.
void AddWindows(Display* display, Window parent, int depth, std::set<Window>* windows) {
    Window root, grandparent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &grandparent, &children, &count)) {
        return;
    }
    for (unsigned int i = 0; i < count; ++i) {
        windows->insert(children[i]);
        if (depth > 1) {
            AddWindows(display, children[i], depth - 1, windows);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
}

bool IsViewableProgramWindow(Display* display, Window window) {
    char* name = nullptr;
    // Compares only the start of the title, so whatever version number follows still matches.
    const bool titled = XFetchName(display, window, &name) && name != nullptr &&
                        std::strncmp(name, kProgramTitle, std::strlen(kProgramTitle)) == 0;
    if (name != nullptr) {
        XFree(name);
    }
    XWindowAttributes attributes;
    return titled && XGetWindowAttributes(display, window, &attributes) &&
           attributes.map_state == IsViewable;
}

}  // namespace

Display* XConnection() {
    // Opened on the first call only. If opening throws, the static stays uninitialised and the
    // next call tries again.
    static Display* display = [] {
        Display* opened = XOpenDisplay(nullptr);
        if (opened == nullptr) {
            throw std::runtime_error("cannot open the display");
        }
        return opened;
    }();
    return display;
}

std::set<Window> WindowsOnScreen(Display* display) {
    std::set<Window> windows;
    AddWindows(display, DefaultRootWindow(display), 2, &windows);
    return windows;
}

Window FindProgramWindow(Display* display, const std::set<Window>& ignored) {
    // The set is ordered by id, so of several matching windows the one with the lowest id is
    // returned.
    for (const Window window : WindowsOnScreen(display)) {
        if (ignored.count(window) == 0 && IsViewableProgramWindow(display, window)) {
            return window;
        }
    }
    return 0;
}

bool RunXdotool(Window window, const std::string& arguments) {
    std::string expanded = arguments;
    const std::string id = std::to_string(window);
    // Each search starts from the beginning again; it ends because the id is all digits and cannot
    // bring in a new "%w". For window 4194307, "key --window %w a" becomes "key --window 4194307
    // a".
    for (size_t at = expanded.find("%w"); at != std::string::npos; at = expanded.find("%w")) {
        expanded.replace(at, 2, id);
    }
    const std::string command =
        "DISPLAY=" + std::string(DisplayString(XConnection())) + " xdotool " + expanded;
    // The line is run by a shell, so arguments are split and quoted by its rules. Zero means that
    // xdotool was found and succeeded.
    return std::system(command.c_str()) == 0;
}

bool SetKeyboardLayout(const std::string& setxkbmapArguments) {
    // setxkbmap returns once the server has taken the new keymap.
    const std::string command = "setxkbmap -display " + std::string(DisplayString(XConnection())) +
                                " " + setxkbmapArguments;
    return std::system(command.c_str()) == 0;
}

void PlaceAtOrigin(Window window) {
    XMoveWindow(XConnection(), window, 0, 0);
    // XMoveWindow only queues the request; XSync sends it and waits until the server has processed
    // it.
    XSync(XConnection(), False);
}

Image CaptureWindow(Display* display, Window window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    // The image is fetched in one request, so all its pixels come from the same moment; XGetPixel
    // below reads this local copy.
    XImage* raw =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (raw == nullptr) {
        throw std::runtime_error("cannot read the window's pixels");
    }
    Image image;
    image.width = attributes.width;
    image.height = attributes.height;
    image.pixels.reserve(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(raw, x, y);
            image.pixels.push_back({static_cast<int>((pixel >> 16) & 0xFF),
                                    static_cast<int>((pixel >> 8) & 0xFF),
                                    static_cast<int>(pixel & 0xFF)});
        }
    }
    XDestroyImage(raw);
    return image;
}

}  // namespace testing_support
