// Reading a window's pixels back from the X server, as they are on screen.
#pragma once

#include <X11/Xlib.h>

#include "support/image.h"

namespace testing_support {

// The whole window's pixels; throws when the server cannot read them.
Image CaptureWindow(Display* display, Window window);

}  // namespace testing_support
