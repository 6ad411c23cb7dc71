// Leak checking in sanitizer builds while a GL context exists, and the suppression of a leak of the
// windowing library's that is not the project's (see leak_check.cpp).
#pragma once

// The GL driver frees its own allocations only when the context is torn down, after the end of
// process leak check would run. Called once the window and its context exist, this moves the
// check before that teardown, so only the project's own leaks are reported. Does nothing in
// builds without LeakSanitizer.
void CheckLeaksBeforeGraphicsTeardown();
