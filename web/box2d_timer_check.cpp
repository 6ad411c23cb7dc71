// Prints the milliseconds Box2D's timer counts across 20 ms of emscripten's clock, spent busy:
// Box2D has no clock of its own for emscripten, and without the one the build gives it the
// timer counts nothing and the profile shows zeros. Run by node; the browser tests check it.
#include <box2d/b2_timer.h>
#include <emscripten.h>

#include <cstdio>

int main() {
    constexpr double kBusyMilliseconds = 20.0;
    b2Timer timer;
    const double start = emscripten_get_now();
    while (emscripten_get_now() - start < kBusyMilliseconds) {
    }
    std::printf("%.3f\n", static_cast<double>(timer.GetMilliseconds()));
    return 0;
}
