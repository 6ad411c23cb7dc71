// Waiting in tests: for a while, or until a condition holds, doing something between looks.
#pragma once

#include <functional>

namespace testing_support {

// Waits for the given time, while a program renders or a server answers.
void Sleep(double seconds);

// Runs `between` until the condition holds or the time is up; returns whether it held. The one
// deadline loop every wait below goes through.
bool WaitUntil(const std::function<bool()>& condition, double seconds,
               const std::function<void()>& between);

// Polls until the condition holds or the time is up. The default is generous: a loaded machine
// may take seconds to show what a quiet one shows at once.
bool Eventually(const std::function<bool()>& condition, double seconds = 30.0);

}  // namespace testing_support
