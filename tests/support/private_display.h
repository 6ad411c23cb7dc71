// A private Xvfb server for one test process, so that windows of tests running in parallel never
// overlap, share focus or see each other's input; the tools share the same server start-up.
#pragma once

#include "tools/private_display.h"

namespace testing_support {

using private_display::UsePrivateDisplay;

}  // namespace testing_support
