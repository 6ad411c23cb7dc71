/*
 * Sleeping and polling against a steady clock, which changes to the system time do not disturb.
 */
#include "support/wait.h"

#include <chrono>
#include <thread>

namespace testing_support {

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

bool WaitUntil(const std::function<bool()>& condition, double seconds,
               const std::function<void()>& between) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is looked at before the deadline, so one that already holds succeeds even with
    // a time of zero.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        between();
    }
    return true;
}

bool Eventually(const std::function<bool()>& condition, double seconds) {
    return WaitUntil(condition, seconds, [] { Sleep(0.05); });
}

}  // namespace testing_support
