// The command line's -geometry as the program reads it, and where it puts a window of a given
// size: every form of X's geometry, the numbers too large for X, and the malformed ones; and every
// short text read as X's own parser reads it.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// After GoogleTest, whose own names Xlib's macros (None, Bool) would take.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
        {"800x", 1920, 1080, "refused"},
        {"x600", 1920, 1080, "1280x600"},
        {"800", 1920, 1080, "800x720"},
        {"800x+20+30", 1920, 1080, "800x20 at 30,0"},
        {"800x+600", 1920, 1080, "800x600"},
        {"800X600", 1920, 1080, "800x600"},
        {"800x-", 1920, 1080, "800x720"},
        {"800x600+5", 1920, 1080, "800x600 at 5,0"},
        {"+5", 1920, 1080, "1280x720 at 5,0"},
        {"-+5", 1920, 1080, "1280x720 at 635,0"},
        {"++", 1920, 1080, "1280x720 at 0,0"},
        {"+-+-", 1920, 1080, "1280x720 at 0,0"},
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
        {"800x-600", 1920, 1080, "refused"},
        {"X600", 1920, 1080, "refused"},
        {"X", 1920, 1080, "refused"},
        {"=", 1920, 1080, "refused"},
        {"==800", 1920, 1080, "refused"},
        {"+", 1920, 1080, "refused"},
        {"800x600+5+5+5", 1920, 1080, "refused"},
        {"5x5x5", 1920, 1080, "refused"},
        {"800 x600", 1920, 1080, "refused"},
        {"+10+", 1920, 1080, "refused"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Outcome(c.text, c.screenWidth, c.screenHeight), c.expected) << c.text;
    }
}

// Every text of up to five characters from digits, both "x"s, both signs, "=" and a letter, read
// as XParseGeometry reads it, where no size is cut and no position clamped: the same size, the
// same offsets from the same edges, and refused where X finds no geometry. A negative height,
// which X takes as a huge one, is refused.
TEST(WindowGeometry, ReadsEveryShortTextAsXParseGeometryDoes) {
    const std::string alphabet = "05xX+-=a";
    std::vector<std::string> texts = {""};
    for (size_t shortest = 0; texts.back().size() < 5;) {
        const size_t longest = texts.size();
        for (size_t i = shortest; i < longest; ++i) {
            for (const char c : alphabet) {
                texts.push_back(texts[i] + c);
            }
        }
        shortest = longest;
    }
    int taken = 0;
    for (const std::string& text : texts) {
        int x = 0;
        int y = 0;
        unsigned int width = 0;
        unsigned int height = 0;
        const int mask = XParseGeometry(text.c_str(), &x, &y, &width, &height);
        std::optional<WindowGeometry> expected;
        if (mask != NoValue && !((mask & HeightValue) && static_cast<int>(height) < 0)) {
            expected = WindowGeometry{
                (mask & WidthValue) && width != 0 ? static_cast<int>(width) : kDefaultWidth,
                (mask & HeightValue) && height != 0 ? static_cast<int>(height) : kDefaultHeight};
            expected->placed = (mask & XValue) != 0;
            expected->fromRight = (mask & XNegative) != 0;
            expected->x = (mask & XValue) ? (expected->fromRight ? -x : x) : 0;
            expected->fromBottom = (mask & YNegative) != 0;
            expected->y = (mask & YValue) ? (expected->fromBottom ? -y : y) : 0;
            ++taken;
        }
        const std::optional<WindowGeometry> read =
            ParseWindowGeometry(text.c_str(), kDefaultWidth, kDefaultHeight);
        ASSERT_EQ(read.has_value(), expected.has_value()) << "'" << text << "'";
        if (read) {
            EXPECT_EQ(read->width, expected->width) << "'" << text << "'";
            EXPECT_EQ(read->height, expected->height) << "'" << text << "'";
            EXPECT_EQ(read->placed, expected->placed) << "'" << text << "'";
            EXPECT_EQ(read->x, expected->x) << "'" << text << "'";
            EXPECT_EQ(read->fromRight, expected->fromRight) << "'" << text << "'";
            EXPECT_EQ(read->y, expected->y) << "'" << text << "'";
            EXPECT_EQ(read->fromBottom, expected->fromBottom) << "'" << text << "'";
        }
    }
    EXPECT_GT(taken, 1000) << "of " << texts.size();
}
