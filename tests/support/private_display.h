// A private Xvfb server for one test process, so that windows of tests running in parallel never
// overlap, share focus or see each other's input.
#pragma once

#include <string>

namespace testing_support {

// Starts the server on first use, points DISPLAY at it for this process and its children, and
// stops it when the process exits. Returns the display name, e.g. ":7".
const std::string& UsePrivateDisplay();

}  // namespace testing_support
