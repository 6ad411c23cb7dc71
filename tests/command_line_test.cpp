// The command line's -geometry as the program reads it, and where it puts a window of a given
// size: every form of X's geometry, the numbers too large for X, and the malformed ones.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;

std::string Outcome(const char* text, int screenWidth, int screenHeight) {
    const std::optional<WindowGeometry> geometry =
        ParseWindowGeometry(text, kDefaultWidth, kDefaultHeight);
    if (!geometry) {
        return "refused";
    }
    std::string outcome = std::to_string(geometry->width) + "x" + std::to_string(geometry->height);
    if (geometry->placed) {
        const WindowPlace place =
            PlaceOnScreen(*geometry, geometry->width, geometry->height, screenWidth, screenHeight);
        outcome += " at " + std::to_string(place.x) + "," + std::to_string(place.y);
    }
    return outcome;
}

}  // namespace

TEST(WindowGeometry, ReadsEveryFormAndPlacesTheWindowOnTheScreen) {
    struct Case {
        const char* text;
        int screenWidth, screenHeight;
        const char* expected;
    };
    const Case cases[] = {
        // The corner from the right or bottom edge is the window's own, at the size it asks for.
        {"1600x900-0-0", 1920, 1080, "1600x900 at 320,180"},
        {"1600x900+0-0", 1920, 1080, "1600x900 at 0,180"},
        {"1600x900-0+0", 1920, 1080, "1600x900 at 320,0"},
        {"-0-0", 1920, 1080, "1280x720 at 640,360"},
        {"=1024x600-10-20", 1920, 1080, "1024x600 at 886,460"},
        // Negative positions, as X allows.
        {"-0-0", 800, 600, "1280x720 at -480,-120"},
        {"+-50+100", 1920, 1080, "1280x720 at -50,100"},
        {"--50+0", 1920, 1080, "1280x720 at 690,0"},
        // Sizes: one side, none, 0 for the default, beyond X's 16 bits cut to them.
        {"800x", 1920, 1080, "800x720"},
        {"x600", 1920, 1080, "1280x600"},
        {"800", 1920, 1080, "800x720"},
        {"800x+20+30", 1920, 1080, "800x720 at 20,30"},
        {"0x0", 1920, 1080, "1280x720"},
        {"99999x600", 1920, 1080, "65535x600"},
        {"4294967396x720", 1920, 1080, "65535x720"},
        {"4294967296x4294967296", 1920, 1080, "65535x65535"},
        // Positions beyond X's 16 bits are clamped to them, without overflow on the way.
        {"+99999999999+0", 1920, 1080, "1280x720 at 32767,0"},
        {"-2147483648-2147483648", 1920, 1080, "1280x720 at -32768,-32768"},
        {"+2147483648+-2147483648", 1920, 1080, "1280x720 at 32767,-32768"},
        // Not a geometry.
        {"-1x-1", 1920, 1080, "refused"},
        {"1600x-900", 1920, 1080, "refused"},
        {"junk", 1920, 1080, "refused"},
        {"640x480junk", 1920, 1080, "refused"},
        {"x", 1920, 1080, "refused"},
        {"", 1920, 1080, "refused"},
        {"+10", 1920, 1080, "refused"},
        {"+10+", 1920, 1080, "refused"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Outcome(c.text, c.screenWidth, c.screenHeight), c.expected) << c.text;
    }
}
