// What a Kestover frame puts on screen, read back from a real window over black: the concrete
// and dirt ground in their colours (fills at a quarter, outlines at full), the red chassis and
// grey wheels, particles as 8-pixel points fading with their life and drawn in kind order, and
// the four-wheel drive status line. The world's own debug drawing stays off whatever the draw
// flags say, so bombs are not drawn.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "demo/kestover.h"
#include "support/demo_run.h"
#include "support/gl_window.h"
#include "support/image.h"

using testing_support::Channel;
using testing_support::DemoRun;
using testing_support::FollowCarGuard;
using testing_support::GlWindow;
using testing_support::Image;
using testing_support::Near;
using testing_support::ReadWindow;
using testing_support::Rgb;

namespace {

// 50 pixels per metre. The text lines stay in the top 110 pixels, above y = 3.8.
constexpr int kWidth = 400;
constexpr int kHeight = 500;
constexpr float kBottom = -4.0f;
constexpr float kTop = 6.0f;

// The colours as the program's design gives them, so that a changed colour shows.
const b2Color kCar(1.0f, 0.0f, 0.0f);
const b2Color kWheel(0.5f, 0.5f, 0.5f);
const b2Color kConcrete(0.9f, 0.9f, 0.9f);
const b2Color kDirt(1.0f, 0.6f, 0.4f);
const b2Color kSpark(0.9f, 1.0f, 0.1f);

Rgb Scaled(const b2Color& color, float factor) {
    return {Channel(factor * color.r), Channel(factor * color.g), Channel(factor * color.b)};
}

// A still frame of a fresh demo: paused, so that the scene shows exactly as built.
class DemoPicture : public testing::Test {
protected:
    DemoPicture() : m_follow(false) { run.settings().pause = 1; }

    // A window over the world's x range [left, left + 8], then one frame into it.
    Image Frame(float left) {
        if (!m_window || m_left != left) {
            m_window = std::make_unique<GlWindow>(kWidth, kHeight, b2Vec2(left, kBottom),
                                                  b2Vec2(left + 8.0f, kTop));
            m_left = left;
        }
        m_window->Clear();
        run.Frame();
        return ReadWindow(GL_BACK);
    }

    Rgb PixelAt(const Image& image, b2Vec2 world) const {
        int x = 0;
        int y = 0;
        m_window->ToPixel(world, &x, &y);
        return image.At(x, y);
    }

    // Whether some pixel within two of the one under the world point has the colour.
    bool NearPoint(const Image& image, b2Vec2 world, const Rgb& color) const {
        int x = 0;
        int y = 0;
        m_window->ToPixel(world, &x, &y);
        return image.Count([&](const Rgb& p) { return Near(p, color.r, color.g, color.b); }, x - 2,
                           y - 2, x + 3, y + 3) > 0;
    }

    // Pixels of the colour in the 24-pixel square around the world point.
    int CountAround(const Image& image, b2Vec2 world, const Rgb& color) const {
        int x = 0;
        int y = 0;
        m_window->ToPixel(world, &x, &y);
        return image.Count([&](const Rgb& p) { return Near(p, color.r, color.g, color.b); }, x - 12,
                           y - 12, x + 12, y + 12);
    }

    FollowCarGuard m_follow;
    std::unique_ptr<GlWindow> m_window;
    float m_left = 0.0f;
    DemoRun run;
};

void ExpectColor(const Rgb& pixel, const Rgb& expected) {
    EXPECT_TRUE(Near(pixel, expected.r, expected.g, expected.b))
        << "pixel (" << pixel.r << ", " << pixel.g << ", " << pixel.b << "), expected ("
        << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

// The car's start, with the concrete below it. Points lie well inside their shapes, away from
// outlines and the wheels' radius lines.
TEST_F(DemoPicture, CarAndConcreteShowInTheirColours) {
    tarvik_Kestover& demo = run.demo();
    const Image image = Frame(-56.0f);
    const float surface = demo.heightOfGroundAt(-50.0f);

    ExpectColor(PixelAt(image, {-52.0f, -3.0f}), Scaled(kConcrete, 0.25f));
    EXPECT_TRUE(NearPoint(image, {-49.5f, surface}, Scaled(kConcrete, 1.0f)));
    // Sky above.
    ExpectColor(PixelAt(image, {-49.5f, 2.5f}), {0, 0, 0});

    const b2Vec2 chassis = demo.m_carBody->GetPosition();
    ExpectColor(PixelAt(image, chassis), Scaled(kCar, 0.25f));
    EXPECT_TRUE(NearPoint(image, demo.m_carBody->GetWorldPoint({-0.6f, 0.9f}), Scaled(kCar, 1.0f)));

    for (b2WheelJoint* joint : {demo.m_frontWheelJoint, demo.m_rearWheelJoint}) {
        const b2Vec2 wheel = joint->GetBodyB()->GetPosition();
        ExpectColor(PixelAt(image, wheel - b2Vec2(0.0f, 0.25f)), Scaled(kWheel, 0.25f));
        EXPECT_TRUE(NearPoint(image, wheel - b2Vec2(0.0f, 0.4f), Scaled(kWheel, 1.0f)));
    }
    // The front wheel's radius line runs along its turned x axis, down to the left, clear of the
    // chassis; a quarter turn on there is only fill.
    b2Body* front = demo.m_frontWheelJoint->GetBodyB();
    const b2Vec2 axis = front->GetWorldVector(b2Vec2(1.0f, 0.0f));
    ASSERT_LT(axis.x, 0.0f);
    ASSERT_LT(axis.y, 0.0f);
    EXPECT_TRUE(NearPoint(image, front->GetPosition() + 0.3f * axis, Scaled(kWheel, 1.0f)));
    ExpectColor(PixelAt(image, front->GetPosition() + 0.3f * b2Vec2(-axis.y, axis.x)),
                Scaled(kWheel, 0.25f));
}

// Where the concrete meets the dirt at x 26.27, each in its own colour.
TEST_F(DemoPicture, DirtAndConcreteMeetInTheirColours) {
    tarvik_Kestover& demo = run.demo();
    const Image image = Frame(24.0f);
    ExpectColor(PixelAt(image, {25.0f, -3.0f}), Scaled(kConcrete, 0.25f));
    ExpectColor(PixelAt(image, {27.8f, -1.6f}), Scaled(kDirt, 0.25f));
    EXPECT_TRUE(NearPoint(image, {29.0f, demo.heightOfGroundAt(29.0f)}, Scaled(kDirt, 1.0f)));
    EXPECT_TRUE(NearPoint(image, {25.0f, demo.heightOfGroundAt(25.0f)}, Scaled(kConcrete, 1.0f)));
}

// The colour goes by friction: a ground fixture at exactly 0.5 is neither concrete nor dirt, and
// it is drawn as dirt.
TEST_F(DemoPicture, GroundOfFrictionOneHalfShowsAsDirt) {
    tarvik_Kestover& demo = run.demo();
    b2Fixture* underTheCar = demo.m_groundFixtures[23];
    ASSERT_TRUE(underTheCar->TestPoint({-52.0f, -3.0f}));
    underTheCar->SetFriction(0.5f);
    ExpectColor(PixelAt(Frame(-56.0f), {-52.0f, -3.0f}), Scaled(kDirt, 0.25f));
}

// Whatever the shape, box and centre-of-mass flags say, the world draws nothing itself: the
// picture stays the same, and a bomb in view is not drawn at all.
TEST_F(DemoPicture, WorldDrawsNothingOfItsOwnWhateverTheFlags) {
    tarvik_Kestover& demo = run.demo();
    demo.LaunchBomb(b2Vec2(-50.0f, 2.5f), b2Vec2(0.0f, 0.0f));
    // The first frame's text lies higher up, and its fills may round a level differently.
    Frame(-56.0f);
    const Image usual = Frame(-56.0f);
    Settings& settings = run.settings();
    settings.drawShapes = 0;
    const Image noShapes = Frame(-56.0f);
    settings.drawShapes = 1;
    settings.drawAABBs = 1;
    settings.drawCentersOfMass = 1;
    const Image everything = Frame(-56.0f);

    // Below the text lines every pixel is the same.
    const int top = 110;
    int differences = 0;
    for (int y = top; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb a = usual.At(x, y);
            differences += !Near(noShapes.At(x, y), a.r, a.g, a.b, 1) ||
                           !Near(everything.At(x, y), a.r, a.g, a.b, 1);
        }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(CountAround(usual, {-50.0f, 2.5f}, {0, 0, 0}), 24 * 24);
}

// Each particle is an 8 × 8 square of its kind's colour times its life, blended over black; a
// particle whose life has run out is not drawn.
TEST_F(DemoPicture, ParticlesShowAsEightPixelPointsFadingWithLife) {
    tarvik_Kestover& demo = run.demo();
    struct Case {
        _particleType kind;
        float strength;  // life is three tenths of it
        b2Vec2 at;
        b2Color color;
    };
    const Case cases[] = {
        {PT_SMOKE, 2.0f, {-55.0f, 3.0f}, kWheel},
        {PT_SPARK, 10.0f, {-53.0f, 3.0f}, kSpark},
        {PT_DIRT, 1.5f, {-51.0f, 3.0f}, kDirt},
    };
    for (const Case& c : cases) {
        demo.spawnParticle(c.kind, c.at, b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 0.0f), c.strength);
    }
    demo.spawnParticle(PT_SPARK, b2Vec2(-49.0f, 3.0f), b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 0.0f),
                       2.0f);
    demo.m_particlePool[std::size(cases)]->life = 0.0f;
    // Lifted off the ground into the sky, where nothing else is drawn.
    for (const auto& record : demo.m_particlePool) {
        record->body->SetTransform(b2Vec2(record->body->GetPosition().x, 3.0f), 0.0f);
    }

    const Image image = Frame(-56.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const Rgb expected = Scaled(c.color, std::min(1.0f, 0.3f * c.strength));
        EXPECT_EQ(CountAround(image, c.at, expected), 64);
        EXPECT_EQ(CountAround(image, c.at, {0, 0, 0}), 24 * 24 - 64);
    }
    EXPECT_EQ(CountAround(image, {-49.0f, 3.0f}, {0, 0, 0}), 24 * 24);
}

// At one place, dirt is drawn over sparks and sparks over smoke, each blended over what is there.
TEST_F(DemoPicture, OverlappingParticlesBlendDirtOverSparksOverSmoke) {
    tarvik_Kestover& demo = run.demo();
    const b2Vec2 place(-52.0f, 3.0f);
    for (_particleType kind : {PT_DIRT, PT_SMOKE, PT_SPARK}) {
        demo.spawnParticle(kind, place, b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 0.0f), 2.0f);
    }
    for (const auto& record : demo.m_particlePool) {
        record->body->SetTransform(place, 0.0f);
    }
    // Each at life 0.6, over black: smoke, then sparks over it, then dirt over both.
    const float life = 0.6f;
    auto channel = [life](float smoke, float spark, float dirt) {
        float value = life * smoke;
        value = life * spark + (1.0f - life) * value;
        return Channel(life * dirt + (1.0f - life) * value);
    };
    const Rgb expected{channel(kWheel.r, kSpark.r, kDirt.r), channel(kWheel.g, kSpark.g, kDirt.g),
                       channel(kWheel.b, kSpark.b, kDirt.b)};

    const Image image = Frame(-56.0f);
    ExpectColor(PixelAt(image, place), expected);
}

// The second line under the help text says whether four-wheel drive is on; '4' switches it.
TEST_F(DemoPicture, StatusLineFollowsTheFourKey) {
    auto rightmostTextColumn = [](const Image& image, int baseline) {
        int rightmost = -1;
        for (int y = baseline - 16; y <= baseline + 4; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (testing_support::IsScreenText(image.At(x, y))) {
                    rightmost = std::max(rightmost, x);
                }
            }
        }
        return rightmost;
    };
    // After the first frame: the title at 25, the pause banner at 50, help at 75, status at 100,
    // and the next line would go at 125.
    Frame(-56.0f);
    const Image off = Frame(-56.0f);
    run.Press("4");
    const Image on = Frame(-56.0f);
    run.Press("4");
    const Image offAgain = Frame(-56.0f);
    run.demo().Step(&run.settings());
    EXPECT_EQ(run.demo().m_textLine, 125);

    const int help = rightmostTextColumn(off, 75);
    EXPECT_EQ(rightmostTextColumn(on, 75), help);
    const int offEnd = rightmostTextColumn(off, 100);
    const int onEnd = rightmostTextColumn(on, 100);
    ASSERT_GT(onEnd, 40) << "no status line";
    // "4wd is off" runs further than "4wd is on".
    EXPECT_GT(offEnd, onEnd);
    EXPECT_EQ(rightmostTextColumn(offAgain, 100), offEnd);
    // Nothing follows the status line.
    EXPECT_EQ(rightmostTextColumn(on, 125), -1);
}

// An origin shift moves every body, the static ground too, while the world keeps the ground's
// stored boxes where they were; whatever the shifts, a window moved with them shows the picture
// it showed before, with the whole track in it.
TEST_F(DemoPicture, TheTrackStaysDrawnAfterOriginShifts) {
    struct Case {
        const char* keys;  // as the shell's Ctrl+arrow keys give them
        std::vector<b2Vec2> shifts;
    };
    const b2Vec2 down(0.0f, 2.0f), up(0.0f, -2.0f), left(2.0f, 0.0f), right(-2.0f, 0.0f);
    const Case cases[] = {
        {"Ctrl+Down x10", std::vector<b2Vec2>(10, down)},
        {"Ctrl+Right x3", std::vector<b2Vec2>(3, right)},
        {"Ctrl+Left, Up, Up, Right x5, Down",
         {left, up, up, right, right, right, right, right, down}},
    };
    // The car's start and the track's left end, 25 pixels per metre.
    const b2Vec2 lower(-62.0f, -8.0f);
    const b2Vec2 upper(-46.0f, 12.0f);
    run.Frame();  // the first frame's text lies higher up
    const auto frame = [&](b2Vec2 offset) {
        GlWindow window(kWidth, kHeight, lower - offset, upper - offset);
        run.Frame();
        return ReadWindow(GL_BACK);
    };
    const Image before = frame(b2Vec2_zero);
    const auto isGround = [](const Rgb& p) {
        return Near(p, Scaled(kConcrete, 0.25f).r, Scaled(kConcrete, 0.25f).g,
                    Scaled(kConcrete, 0.25f).b);
    };
    ASSERT_GT(before.Count(isGround, 0, 110, kWidth, kHeight), kWidth * kHeight / 10)
        << "the window shows concrete";

    b2Vec2 total = b2Vec2_zero;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        for (const b2Vec2& shift : c.shifts) {
            run.demo().ShiftOrigin(shift);
            total += shift;
        }
        const Image after = frame(total);
        // Below the text lines, the same picture but for the odd pixel on an edge that the
        // shifted coordinates round the other way.
        int differences = 0;
        for (int y = 110; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Rgb a = before.At(x, y);
                differences += !Near(after.At(x, y), a.r, a.g, a.b, 2);
            }
        }
        EXPECT_LT(differences, kWidth * (kHeight - 110) / 200);
    }
}

}  // namespace
