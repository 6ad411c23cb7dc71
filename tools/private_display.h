// A private X server (Xvfb) for one process: tools and tests that need a display get one of their
// own when there is none, and windows of processes running side by side never overlap, share
// focus or see each other's input.
#pragma once

#include <string>

namespace private_display {

// Starts the server on first use, points DISPLAY at it for this process and its children, and
// stops it when the process exits. Returns the display name, e.g. ":7". Throws when the server
// does not start.
const std::string& UsePrivateDisplay();

}  // namespace private_display
