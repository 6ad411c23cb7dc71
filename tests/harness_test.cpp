// The harness's Test: how a frame turns the settings into a world step, the text lines and the
// overlays it draws, the contact-point records and their cap, the destruction listener,
// RandomFloat, and mouse picking and bombs.
//
// Index (search for "[SECTION]"):
//   [SECTION] Building worlds
//   [SECTION] Stepping from the settings, text and profile
//   [SECTION] The contact-point records and their cap
//   [SECTION] Contact overlays
//   [SECTION] Drag and aim overlays
//   [SECTION] The destruction listener and origin shifts
//   [SECTION] RandomFloat
//   [SECTION] Picking
//   [SECTION] Bombs
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "harness/test.h"
#include "support/gl_window.h"
#include "support/image.h"
#include "support/recording_test.h"

using testing_support::Channel;
using testing_support::GlWindow;
using testing_support::Image;
using testing_support::IsScreenText;
using testing_support::Near;
using testing_support::ReadWindow;
using testing_support::RecordingTest;
using testing_support::Rgb;

namespace {

//-------------------------------------------------------------------------------------------------
// [SECTION] Building worlds
//-------------------------------------------------------------------------------------------------

b2Body* AddBox(b2World* world, b2BodyType type, b2Vec2 center, b2Vec2 halfSize,
               float density = 1.0f, float friction = 0.6f) {
    // CreateFixture clones the shape, so the local polygon may go out of scope on return. SetAsBox
    // takes half extents, so the mass is density × 4 × halfSize.x × halfSize.y: halves of 0.5 at
    // density 2 give a mass of 2. The world owns the returned body.
    b2BodyDef bodyDef;
    bodyDef.type = type;
    bodyDef.position = center;
    b2Body* body = world->CreateBody(&bodyDef);
    b2PolygonShape box;
    box.SetAsBox(halfSize.x, halfSize.y);
    b2FixtureDef fixtureDef;
    fixtureDef.shape = &box;
    fixtureDef.density = density;
    fixtureDef.friction = friction;
    body->CreateFixture(&fixtureDef);
    return body;
}

// A free-floating body that keeps its velocity, so that how far it moves tells the time step.
b2Body* AddDriftingBody(b2World* world, b2Vec2 velocity) {
    b2Body* body = AddBox(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), b2Vec2(0.1f, 0.1f));
    // With no gravity and the body definition's default of zero damping, the velocity stays put,
    // so after n steps at a given rate the body has moved n × velocity / rate.
    body->SetGravityScale(0.0f);
    body->SetLinearVelocity(velocity);
    return body;
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Stepping from the settings, text and profile
//-------------------------------------------------------------------------------------------------

// A test being stepped in a real window: 100 pixels per metre over [-2, 2] × [-2, 2].
class Stepping : public ::testing::Test {
protected:
    // 400 pixels over 4 metres fix the scale that the pixel limits in these tests rely on.
    Stepping() : window(400, 400, b2Vec2(-2.0f, -2.0f), b2Vec2(2.0f, 2.0f)) {}

    // One matching pixel in a square of side 2 × radius + 1 is enough, which absorbs rounding in
    // ToPixel and in rasterising. The + 1 on the far edges is there because Count's upper bounds
    // are exclusive.
    bool ColorNear(const Image& image, b2Vec2 world, int r, int g, int b, int radius = 1) const {
        int x = 0;
        int y = 0;
        window.ToPixel(world, &x, &y);
        return image.Count([&](const Rgb& p) { return Near(p, r, g, b); }, x - radius, y - radius,
                           x + radius + 1, y + radius + 1) > 0;
    }

    // Members are built in this order and destroyed in reverse, so the window is there before the
    // test and outlives it. Keep it first.
    GlWindow window;
    RecordingTest test;
    Settings settings;
};

TEST_F(Stepping, SingleStepWhilePausedStepsOnceByTheRateAndStillShowsTheBanner) {
    b2Body* body = AddDriftingBody(test.m_world, b2Vec2(3.0f, 0.0f));
    // A rate other than the default 60 shows that the step length really comes from the settings:
    // 3 m/s at 50 Hz moves the body 0.06 m.
    settings.hz = 50.0f;
    settings.pause = 1;
    settings.singleStep = 1;

    test.Step(&settings);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 3.0f / 50.0f);
    // The frame uses up the request but leaves the pause on, so the next frame stands still unless
    // a new request is made.
    EXPECT_EQ(settings.singleStep, 0);
    EXPECT_EQ(settings.pause, 1);
    EXPECT_EQ(test.m_stepCount, 1);
    // The banner took the first line, at 30, and its glyphs stand on that baseline.
    EXPECT_EQ(test.m_textLine, 30 + 25);
    // Nothing has swapped the buffers yet, so the frame just drawn is still in the back buffer.
    const Image image = ReadWindow(GL_BACK);
    EXPECT_GT(image.Count(IsScreenText, 0, 12, 200, 31), 50);
    // No text below row 30 means the banner was the only line printed.
    EXPECT_EQ(image.Count(IsScreenText, 0, 31, 400, 400), 0);

    // Pause without a request: neither the position nor the step count may change.
    test.Step(&settings);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 3.0f / 50.0f);
    EXPECT_EQ(test.m_stepCount, 1);
}

TEST_F(Stepping, SingleStepWhileRunningWaitsForTheFirstPausedFrame) {
    b2Body* body = AddDriftingBody(test.m_world, b2Vec2(6.0f, 0.0f));
    settings.singleStep = 1;
    // A running frame steps anyway and leaves the request pending. It prints no banner, so the
    // text line stays at 30.
    test.Step(&settings);
    EXPECT_EQ(settings.singleStep, 1);
    EXPECT_EQ(test.m_stepCount, 1);
    EXPECT_EQ(test.m_textLine, 30);

    settings.pause = 1;
    test.Step(&settings);
    EXPECT_EQ(settings.singleStep, 0);
    EXPECT_EQ(test.m_stepCount, 2);
    // One running step and one single step at the default 60 Hz: 2 × 6 / 60 = 0.2 m.
    EXPECT_FLOAT_EQ(body->GetPosition().x, 2.0f * 6.0f / 60.0f);

    // The request was spent by the previous frame, so this paused frame adds nothing to the 0.2 m.
    test.Step(&settings);
    EXPECT_EQ(test.m_stepCount, 2);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 2.0f * 6.0f / 60.0f);
}

TEST_F(Stepping, DrawFlagsCarryShapesAABBsAndCentresOfMassOnly) {
    struct Case {
        int32 shapes, joints, aabbs, centers;
        uint32 flags;
    };
    // The first row turns on joints alone and expects no bit at all; the last turns on all four
    // switches and still expects only three bits. The rows share one test, so each step must also
    // clear the bits left by the row before.
    const Case cases[] = {
        {0, 1, 0, 0, 0u},
        {1, 0, 0, 0, b2Draw::e_shapeBit},
        {0, 0, 1, 0, b2Draw::e_aabbBit},
        {0, 0, 0, 1, b2Draw::e_centerOfMassBit},
        {1, 1, 1, 1, b2Draw::e_shapeBit | b2Draw::e_aabbBit | b2Draw::e_centerOfMassBit},
    };
    for (const Case& c : cases) {
        settings.drawShapes = c.shapes;
        settings.drawJoints = c.joints;
        settings.drawAABBs = c.aabbs;
        settings.drawCentersOfMass = c.centers;
        test.Step(&settings);
        // On failure the four switches are printed run together, so the first row shows up as
        // 0100.
        EXPECT_EQ(test.m_debugDraw.GetFlags(), c.flags)
            << c.shapes << c.joints << c.aabbs << c.centers;
    }
}

TEST_F(Stepping, SolverSwitchesReachTheWorld) {
    // All four values are the reverse of what a new b2World starts with, so the checks below can
    // pass only if the step hands the settings on.
    settings.enableSleep = 0;
    settings.enableWarmStarting = 0;
    settings.enableContinuous = 0;
    settings.enableSubStepping = 1;
    test.Step(&settings);
    EXPECT_FALSE(test.m_world->GetAllowSleeping());
    EXPECT_FALSE(test.m_world->GetWarmStarting());
    EXPECT_FALSE(test.m_world->GetContinuousPhysics());
    EXPECT_TRUE(test.m_world->GetSubStepping());

    // A negative value is off: each switch is compared with 0 as a signed number.
    settings.enableSleep = -1;
    // These two are switched back on, which shows that every step passes the switches again, not
    // just the first.
    settings.enableWarmStarting = 1;
    settings.enableContinuous = 1;
    settings.enableSubStepping = -1;
    test.Step(&settings);
    EXPECT_FALSE(test.m_world->GetAllowSleeping());
    EXPECT_TRUE(test.m_world->GetWarmStarting());
    EXPECT_TRUE(test.m_world->GetContinuousPhysics());
    EXPECT_FALSE(test.m_world->GetSubStepping());
}

TEST_F(Stepping, TextLinesStartAt30ThenBelowTheTitle25PixelsApart) {
    settings.pause = 1;
    settings.drawStats = 1;
    EXPECT_EQ(test.m_textLine, 30);
    test.Step(&settings);
    EXPECT_EQ(test.m_textLine, 30 + 3 * 25);  // banner and two statistics lines

    // DrawTitle sets the line outright instead of adding to it: it was 105 and becomes 50. The
    // next step continues from there, so its 1 + 2 + 8 lines end at 50 + 275 = 325.
    test.DrawTitle("Title");
    EXPECT_EQ(test.m_textLine, 50);
    settings.drawProfile = 1;
    test.Step(&settings);
    EXPECT_EQ(test.m_textLine, 50 + 11 * 25);  // banner, statistics and eight profile lines

    // The title stands on row 25, the banner below it on row 50.
    window.Clear();
    test.DrawTitle("Title");
    // With statistics and profile off, only the title and the banner remain, so the rows between
    // them and below them can be checked for being empty.
    settings.drawStats = 0;
    settings.drawProfile = 0;
    test.Step(&settings);
    const Image image = ReadWindow(GL_BACK);
    EXPECT_GT(image.Count(IsScreenText, 0, 8, 200, 26), 20);
    EXPECT_GT(image.Count(IsScreenText, 0, 33, 200, 51), 50);
    EXPECT_EQ(image.Count(IsScreenText, 0, 26, 400, 33), 0);
    EXPECT_EQ(image.Count(IsScreenText, 0, 51, 400, 400), 0);
}

// The first profile line, rendered as the harness would with the given average, compared pixel
// for pixel with what the step drew: a division by a zero step count would print "nan" or "inf".
TEST_F(Stepping, ProfileAveragesAreZeroUntilAStepWithAPositiveTimeStep) {
    struct Case {
        const char* name;
        float hz;
        int32 pause;
        int32 steps;
    };
    // The first three rates give no positive time step although the test is not paused, so no step
    // may be counted and no banner printed. The fourth gets its zero step from the pause.
    const Case cases[] = {
        {"rate 0", 0.0f, 0, 0},
        {"negative rate", -5.0f, 0, 0},
        {"rate not a number", std::numeric_limits<float>::quiet_NaN(), 0, 0},
        {"paused", 60.0f, 1, 0},
        {"running", 60.0f, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Totals, maxima and the step count pile up inside a test, so each case needs a new one
        // that starts from zero.
        RecordingTest fresh;
        AddBox(fresh.m_world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), b2Vec2(0.5f, 0.5f));
        settings.hz = c.hz;
        settings.pause = c.pause;
        settings.drawProfile = 1;
        window.Clear();
        fresh.Step(&settings);
        EXPECT_EQ(fresh.m_stepCount, c.steps);
        const Image drawn = ReadWindow(GL_BACK);

        // Timings differ from run to run, so the expected line can't be a fixed string. It is
        // formatted from the same profile that the step has just printed.
        const b2Profile& profile = fresh.m_world->GetProfile();
        const float average = c.steps > 0 ? fresh.m_totalProfile.step / c.steps : 0.0f;
        // The banner pushes the profile down one line: row 55 when paused, row 30 otherwise.
        const int row = 30 + 25 * c.pause;
        window.Clear();
        fresh.m_debugDraw.DrawString(
            5, row, "step [ave] (max) = %5.2f [%6.2f] (%6.2f)", static_cast<double>(profile.step),
            static_cast<double>(average), static_cast<double>(fresh.m_maxProfile.step));
        const Image expected = ReadWindow(GL_BACK);
        int differing = 0;
        // The band covers the 25 rows of a single text line, from 20 above the baseline to 4 below
        // it, so the other profile lines stay out of the comparison.
        for (int y = row - 20; y < row + 5; ++y) {
            for (int x = 0; x < drawn.width; ++x) {
                // Each pixel counts as text or not text, so only the shapes of the glyphs are
                // compared and the box in the scene plays no part.
                differing += IsScreenText(drawn.At(x, y)) != IsScreenText(expected.At(x, y));
            }
        }
        EXPECT_EQ(differing, 0);
        // Two blank images would also differ nowhere. This makes sure that a line was drawn at
        // all.
        EXPECT_GT(drawn.Count(IsScreenText, 0, row - 20, drawn.width, row + 5), 100);
    }
}

// A paused frame solves nothing, while the world's profile keeps parts of the last step that did:
// only frames that step add to the totals and maxima, or pausing would skew the averages.
TEST_F(Stepping, ProfileTotalsAndMaximaCountOnlyTheStepsTaken) {
    // Twenty bodies give the solver enough work for a measurable time. Each box is 0.2 m high and
    // the centres are 0.3 m apart, so they start 0.1 m clear of each other.
    for (int i = 0; i < 20; ++i) {
        AddBox(test.m_world, b2_dynamicBody, b2Vec2(0.05f * i, 0.3f * i), b2Vec2(0.1f, 0.1f));
    }
    b2Profile total{};
    b2Profile largest{};
    // Runs one frame, then keeps its own sums and maxima beside the harness's, adding the world's
    // profile only when the frame is expected to step. The comparison runs after every frame, so a
    // paused frame that added a leftover profile would show at once.
    const auto stepAndCheck = [&](int32 pause, int32 singleStep, bool counts) {
        settings.pause = pause;
        settings.singleStep = singleStep;
        test.Step(&settings);
        const b2Profile& profile = test.m_world->GetProfile();
        if (counts) {
            total.solve += profile.solve;
            total.collide += profile.collide;
            largest.solve = b2Max(largest.solve, profile.solve);
            largest.collide = b2Max(largest.collide, profile.collide);
        }
        EXPECT_FLOAT_EQ(test.m_totalProfile.solve, total.solve);
        EXPECT_FLOAT_EQ(test.m_totalProfile.collide, total.collide);
        EXPECT_FLOAT_EQ(test.m_maxProfile.solve, largest.solve);
        EXPECT_FLOAT_EQ(test.m_maxProfile.collide, largest.collide);
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("running");
        stepAndCheck(0, 0, true);
    }
    // If every solve time were zero, the totals would agree whatever the paused frames added.
    EXPECT_GT(total.solve, 0.0f);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("paused");
        stepAndCheck(1, 0, false);
    }
    {
        SCOPED_TRACE("single step");
        stepAndCheck(1, 1, true);
    }
    // Five running steps and the single step; the five paused frames don't count.
    EXPECT_EQ(test.m_stepCount, 6);
}

//-------------------------------------------------------------------------------------------------
// [SECTION] The contact-point records and their cap
//-------------------------------------------------------------------------------------------------

// Boxes resting in rows on shelves, two contact points each, well apart on screen: 10 pixels per
// metre, so that every recorded point shows as a square of its own.
class CrowdedScene : public ::testing::Test {
protected:
    // 20 × 55 = 1100 boxes with two points each make 2200 points, 152 more than the 2048 records.
    // Lowering either number can bring the scene under the cap and empty the test of meaning.
    static constexpr int kRows = 20;
    static constexpr int kBoxesPerRow = 55;

    CrowdedScene() : window(1100, 440, b2Vec2(0.0f, 0.0f), b2Vec2(110.0f, 44.0f)) {
        for (int row = 0; row < kRows; ++row) {
            // Shelves stand at 1, 3, ... 39 m. A box centre lies 0.4 m higher, which is the
            // shelf's half height of 0.1 plus the box's 0.3, so each box starts exactly at rest.
            // Its two contact points are 0.6 m or 6 pixels apart, just enough to keep markers 5
            // pixels wide from touching.
            const float shelfY = 1.0f + 2.0f * row;
            AddBox(test.m_world, b2_staticBody, b2Vec2(55.0f, shelfY), b2Vec2(55.0f, 0.1f));
            for (int i = 0; i < kBoxesPerRow; ++i) {
                AddBox(test.m_world, b2_dynamicBody, b2Vec2(1.0f + 2.0f * i, shelfY + 0.4f),
                       b2Vec2(0.3f, 0.3f));
            }
        }
        settings.enableSleep = 0;  // sleeping contacts are not reported
        settings.drawShapes = 0;
    }

    // The world also lists contacts whose bounding boxes overlap while the shapes don't touch, so
    // only touching ones are summed.
    int PointsInTheWorld() const {
        int points = 0;
        for (b2Contact* c = test.m_world->GetContactList(); c; c = c->GetNext()) {
            points += c->IsTouching() ? c->GetManifold()->pointCount : 0;
        }
        return points;
    }

    GlWindow window;
    RecordingTest test;
    Settings settings;
};

TEST_F(CrowdedScene, RecordsAndDrawsExactly2048ContactPoints) {
    // A point is new in the step where it first appears and persists only from the next one on, so
    // a single step would not give the state checked below.
    for (int i = 0; i < 3; ++i) {
        test.Step(&settings);
    }
    // Confirms that the world offers 2200 points. Without that surplus, a count of 2048 would say
    // nothing about the cap.
    ASSERT_EQ(PointsInTheWorld(), kRows * kBoxesPerRow * 2);
    EXPECT_EQ(test.m_contactPointCount, 2048);
    // Distinct positions rule out one contact being recorded twice to fill the array.
    std::set<std::pair<float, float>> distinct;
    for (int i = 0; i < test.m_contactPointCount; ++i) {
        ASSERT_EQ(test.m_contactPoints[i].state, b2_persistState) << i;
        distinct.insert({test.m_contactPoints[i].position.x, test.m_contactPoints[i].position.y});
    }
    EXPECT_EQ(distinct.size(), 2048u);

    settings.drawContactPoints = 1;
    window.Clear();
    test.Step(&settings);
    EXPECT_EQ(test.m_contactPointCount, 2048);
    const Image image = ReadWindow(GL_BACK);
    const int persisting = image.Count(
        [](const Rgb& p) { return Near(p, Channel(0.3f), Channel(0.3f), Channel(0.95f)); });
    // Equality demands two things: no two squares overlap, and no point past the cap is drawn. All
    // 2200 points would give 55,000 pixels instead of 51,200.
    EXPECT_EQ(persisting, 2048 * 5 * 5);
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Contact overlays
//-------------------------------------------------------------------------------------------------

// One heavy box sliding over the ground, so that its contact points carry both a normal and a
// friction impulse.
class ContactOverlay : public Stepping {
protected:
    ContactOverlay() {
        // The ground's top is at -0.5 and so is the underside of the box, which means contact from
        // the first step without a drop or a bounce.
        AddBox(test.m_world, b2_staticBody, b2Vec2(0.0f, -1.0f), b2Vec2(3.0f, 0.5f));
        b2Body* box =
            AddBox(test.m_world, b2_dynamicBody, b2Vec2(-1.0f, -0.2f), b2Vec2(0.3f, 0.3f), 200.0f);
        // The three steps here and the eight cases of the test below make 11 frames. At 4 m/s and
        // 60 Hz the box covers at most about 0.73 m, so it stays on the ground and inside the
        // window.
        box->SetLinearVelocity(b2Vec2(4.0f, 0.0f));
        settings.drawShapes = 0;
        for (int i = 0; i < 3; ++i) {
            test.Step(&settings);
        }
    }

    // Overlay pixels by what they are: contact markers, normals, and impulse segments running
    // along the normal (vertical here) or across it.
    struct Seen {
        int markers = 0;
        int normals = 0;
        int impulsesAlong = 0;
        int impulsesAcross = 0;
    };

    // Sorts the pixels by colour alone. Impulses along and across the normal share one colour, so
    // those are told apart by their direction from the nearest contact point. The image must come
    // from the latest step, because the points are read from the test as it stands now.
    Seen Look(const Image& image) const {
        Seen seen;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const Rgb p = image.At(x, y);
                if (Near(p, Channel(0.3f), Channel(0.3f), Channel(0.95f)) ||
                    Near(p, Channel(0.3f), Channel(0.95f), Channel(0.3f))) {
                    ++seen.markers;
                } else if (Near(p, Channel(0.9f), Channel(0.9f), Channel(0.9f))) {
                    ++seen.normals;
                } else if (Near(p, Channel(0.9f), Channel(0.9f), Channel(0.3f))) {
                    // Larger than any distance within the window, so the first contact point
                    // replaces it, yet small enough for the sum of both to fit in an int.
                    int dx = 1 << 20;
                    int dy = 1 << 20;
                    for (int i = 0; i < test.m_contactPointCount; ++i) {
                        int px = 0;
                        int py = 0;
                        window.ToPixel(test.m_contactPoints[i].position, &px, &py);
                        if (std::abs(px - x) + std::abs(py - y) < std::abs(dx) + std::abs(dy)) {
                            dx = px - x;
                            dy = py - y;
                        }
                    }
                    // Right beside a point the direction says little, so pixels within 4 are left
                    // out. Farther off, the longer component decides: an offset of (1, -30) runs
                    // along the normal, (25, 2) across it. A tie counts as across.
                    if (std::abs(dx) + std::abs(dy) > 4) {
                        (std::abs(dy) > std::abs(dx) ? seen.impulsesAlong : seen.impulsesAcross)++;
                    }
                }
            }
        }
        return seen;
    }
};

TEST_F(ContactOverlay, SegmentFlagsCountOnlyWhenExactlyOne) {
    // A flat box on flat ground touches at two points. The asserts that follow make sure both
    // impulses are long enough to show: at 100 pixels per metre, 0.2 is 20 pixels.
    ASSERT_EQ(test.m_contactPointCount, 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_GT(std::fabs(0.1f * test.m_contactPoints[i].normalImpulse), 0.2f);
        ASSERT_GT(std::fabs(0.1f * test.m_contactPoints[i].tangentImpulse), 0.1f);
    }
    struct Case {
        int32 points, normals, impulses, friction;
        bool markers, normalSegments, along, across;
    };
    // A switch set to 2 tells "exactly one" from "not zero". Points at 2 still draw the markers,
    // while normals, impulses and friction at 2 draw nothing, and normals at 2 no longer hide the
    // normal impulse. Friction is independent of that precedence, and with points at 0 no segment
    // appears.
    const Case cases[] = {
        {1, 1, 0, 0, true, true, false, false},   {1, 0, 1, 0, true, false, true, false},
        {1, 1, 1, 0, true, true, false, false},  // the normal wins over the normal impulse
        {1, 0, 0, 1, true, false, false, true},   {1, 1, 1, 1, true, true, false, true},
        {2, 2, 2, 2, true, false, false, false},  {2, 2, 1, 0, true, false, true, false},
        {0, 1, 1, 1, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "points " << c.points << ", normals " << c.normals << ", impulses "
                     << c.impulses << ", friction " << c.friction);
        settings.drawContactPoints = c.points;
        settings.drawContactNormals = c.normals;
        settings.drawContactImpulses = c.impulses;
        settings.drawFrictionImpulses = c.friction;
        window.Clear();
        test.Step(&settings);
        const Seen seen = Look(ReadWindow(GL_BACK));
        EXPECT_EQ(seen.markers > 0, c.markers);
        // Each kind gets a pair of checks. The first asks for more than 20 pixels when the segment
        // is expected; the second matters only when it is not, and then demands exactly zero, so a
        // few stray pixels fail too.
        EXPECT_EQ(seen.normals > 20, c.normalSegments) << seen.normals;
        EXPECT_EQ(seen.normals, c.normalSegments ? seen.normals : 0);
        EXPECT_EQ(seen.impulsesAlong > 20, c.along) << seen.impulsesAlong;
        EXPECT_EQ(seen.impulsesAlong, c.along ? seen.impulsesAlong : 0);
        EXPECT_EQ(seen.impulsesAcross > 20, c.across) << seen.impulsesAcross;
        EXPECT_EQ(seen.impulsesAcross, c.across ? seen.impulsesAcross : 0);
    }
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Drag and aim overlays
//-------------------------------------------------------------------------------------------------

TEST_F(Stepping, DragShowsBothEndsInGreenJoinedInGrey) {
    AddBox(test.m_world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), b2Vec2(0.5f, 0.5f));
    settings.drawShapes = 0;
    // A paused world doesn't solve the joint, so the body isn't pulled and the grabbed point stays
    // where the test looks for it.
    settings.pause = 1;
    const b2Vec2 grab(0.2f, 0.1f);
    const b2Vec2 target(1.2f, -1.1f);
    test.MouseDown(grab);
    ASSERT_NE(test.m_mouseJoint, nullptr);
    test.MouseMove(target);
    test.Step(&settings);
    const Image image = ReadWindow(GL_BACK);
    EXPECT_TRUE(ColorNear(image, grab, 0, 255, 0, 2));
    EXPECT_TRUE(ColorNear(image, target, 0, 255, 0, 2));
    // The midpoint is (0.7, -0.5), well away from both end markers, so grey there can only come
    // from the line.
    EXPECT_TRUE(ColorNear(image, 0.5f * (grab + target), 204, 204, 204));
}

TEST_F(Stepping, AimShowsTheSpawnPointInBlueAndAGreyLineToTheMouse) {
    settings.pause = 1;
    const b2Vec2 spawn(-1.0f, 1.0f);
    const b2Vec2 mouse(0.5f, -0.5f);
    // This press only starts the aim. The bomb waits for the release, which never comes here, so
    // the overlay is drawn with no bomb in the world.
    test.ShiftMouseDown(spawn);
    test.MouseMove(mouse);
    test.Step(&settings);
    const Image image = ReadWindow(GL_BACK);
    EXPECT_TRUE(ColorNear(image, spawn, 0, 0, 255, 2));
    EXPECT_TRUE(ColorNear(image, 0.5f * (spawn + mouse), 204, 204, 204));
    // The line's own colour at the mouse end shows that, unlike the spawn point, the mouse gets no
    // marker.
    EXPECT_TRUE(ColorNear(image, mouse, 204, 204, 204));
}

TEST_F(Stepping, ShiftPressDuringADragStartsNoAim) {
    AddBox(test.m_world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), b2Vec2(0.5f, 0.5f));
    settings.pause = 1;
    settings.drawShapes = 0;
    test.MouseDown(b2Vec2(0.1f, 0.1f));
    ASSERT_NE(test.m_mouseJoint, nullptr);
    // The drag takes precedence: the press moves the mouse point but leaves the aim off.
    test.ShiftMouseDown(b2Vec2(-1.5f, 1.5f));
    EXPECT_FALSE(test.m_bombSpawning);
    EXPECT_EQ(test.m_mouseWorldPoint, b2Vec2(-1.5f, 1.5f));
    test.Step(&settings);
    const Image image = ReadWindow(GL_BACK);
    // Blue is the colour of the spawn marker, so not one such pixel may appear in the whole
    // window.
    EXPECT_EQ(image.Count([](const Rgb& p) { return Near(p, 0, 0, 255); }), 0);

    // Releasing ends the drag and launches nothing.
    test.MouseUp(b2Vec2(-1.5f, 1.5f));
    EXPECT_EQ(test.m_mouseJoint, nullptr);
    EXPECT_EQ(test.m_bomb, nullptr);
    EXPECT_EQ(test.m_world->GetJointCount(), 0);
}

//-------------------------------------------------------------------------------------------------
// [SECTION] The destruction listener and origin shifts
//-------------------------------------------------------------------------------------------------

TEST(Harness, DestroyingTheDraggedBodyClearsTheDragAndReportsOnlyTheOtherJoints) {
    RecordingTest test;
    b2Body* dragged = AddBox(test.m_world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), b2Vec2(0.5f, 0.5f));
    b2Body* other = AddBox(test.m_world, b2_dynamicBody, b2Vec2(2.0f, 0.0f), b2Vec2(0.5f, 0.5f));
    test.MouseDown(b2Vec2(0.1f, 0.1f));
    ASSERT_NE(test.m_mouseJoint, nullptr);
    // The hinge hangs on the dragged body as well, so destroying that body takes down two joints:
    // the mouse joint and this one.
    b2RevoluteJointDef hinge;
    hinge.Initialize(dragged, other, b2Vec2(1.0f, 0.0f));
    b2Joint* hingeJoint = test.m_world->CreateJoint(&hinge);

    test.m_world->DestroyBody(dragged);
    // The world frees a body's joints along with it. Were this pointer kept, the next release
    // would destroy a joint that no longer exists.
    EXPECT_EQ(test.m_mouseJoint, nullptr);
    ASSERT_EQ(test.m_destroyedJoints.size(), 1u);
    // The joint is already freed, so its pointer may be compared but not dereferenced.
    EXPECT_EQ(test.m_destroyedJoints[0], hingeJoint);
    EXPECT_EQ(test.m_world->GetJointCount(), 0);
    // The release that follows finds no drag.
    test.MouseUp(b2Vec2(0.1f, 0.1f));
    EXPECT_EQ(test.m_world->GetJointCount(), 0);
}

TEST(Harness, ShiftingTheOriginMovesBodiesButNotTheMousePoints) {
    RecordingTest test;
    b2Body* body = AddBox(test.m_world, b2_dynamicBody, b2Vec2(1.0f, 1.0f), b2Vec2(0.5f, 0.5f));
    test.ShiftMouseDown(b2Vec2(3.0f, 4.0f));
    test.ShiftOrigin(b2Vec2(2.0f, -1.0f));
    // The new origin is subtracted from every body: (1, 1) - (2, -1) = (-1, 2), and the ground
    // body goes from (0, 0) to (-2, 1).
    EXPECT_EQ(body->GetPosition(), b2Vec2(-1.0f, 2.0f));
    EXPECT_EQ(test.m_groundBody->GetPosition(), b2Vec2(-2.0f, 1.0f));
    EXPECT_EQ(test.m_bombSpawnPoint, b2Vec2(3.0f, 4.0f));
    EXPECT_EQ(test.m_mouseWorldPoint, b2Vec2(3.0f, 4.0f));
}

//-------------------------------------------------------------------------------------------------
// [SECTION] RandomFloat
//-------------------------------------------------------------------------------------------------

TEST(RandomFloat, StaysWithinItsBoundsOnAGridOf32768Values) {
    struct Case {
        float lo, hi;
    };
    // Beside an ordinary range these cover a range with a step of exactly 1, bounds given in
    // reverse, and an empty range.
    const Case cases[] = {{-15.0f, 15.0f}, {0.0f, 32767.0f}, {5.0f, -3.0f}, {2.5f, 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << "]");
        const float low = std::min(c.lo, c.hi);
        const float high = std::max(c.lo, c.hi);
        std::set<float> values;
        for (int i = 0; i < 20000; ++i) {
            const float value = RandomFloat(c.lo, c.hi);
            ASSERT_GE(value, low);
            ASSERT_LE(value, high);
            values.insert(value);
            // Over [0, 32767] each step is 1, so every value must be a whole number. The small
            // tolerance leaves room for float rounding.
            if (c.hi == 32767.0f) {
                // The steps are 1/32767 of the range: the generator's low 15 bits.
                ASSERT_NEAR(value, std::round(value), 0.01f);
            }
        }
        if (low == high) {
            EXPECT_EQ(*values.begin(), c.lo);
        } else {
            // 20,000 draws from 32,768 equally likely values hit about 15,000 different ones, so
            // 10,000 leaves a wide margin while a much coarser grid would fail.
            EXPECT_GT(values.size(), 10000u);
        }
    }
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Picking
//-------------------------------------------------------------------------------------------------

TEST(Picking, TakesOnlyDynamicBodies) {
    struct Case {
        b2BodyType type;
        bool picked;
    };
    for (const Case& c :
         {Case{b2_staticBody, false}, Case{b2_kinematicBody, false}, Case{b2_dynamicBody, true}}) {
        SCOPED_TRACE(c.type);
        RecordingTest test;
        AddBox(test.m_world, c.type, b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 1.0f));
        test.MouseDown(b2Vec2(0.3f, -0.2f));
        EXPECT_EQ(test.m_mouseJoint != nullptr, c.picked);
        EXPECT_EQ(test.m_world->GetJointCount(), c.picked ? 1 : 0);
        // The mouse point follows the press even when nothing is picked.
        EXPECT_EQ(test.m_mouseWorldPoint, b2Vec2(0.3f, -0.2f));
    }
}

TEST(Picking, MissesPointsOutsideEveryFixture) {
    RecordingTest test;
    AddBox(test.m_world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 1.0f));
    // The point lies 1 cm beyond the box's right face. The broad phase works with enlarged
    // bounding boxes and can still report the fixture here, so the miss depends on the exact test
    // against the shape.
    test.MouseDown(b2Vec2(1.01f, 0.0f));
    EXPECT_EQ(test.m_mouseJoint, nullptr);
}

TEST(Picking, TakesExactlyOneOfTwoOverlappingBodies) {
    RecordingTest test;
    b2Body* first = AddBox(test.m_world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 1.0f));
    b2Body* second = AddBox(test.m_world, b2_dynamicBody, b2Vec2(0.5f, 0.0f), b2Vec2(1.0f, 1.0f));
    // The bodies cover x from -1 to 1 and from -0.5 to 1.5, so 0.25 is inside both. The order in
    // which a query reports them isn't fixed, hence either one is accepted below.
    test.MouseDown(b2Vec2(0.25f, 0.0f));
    ASSERT_NE(test.m_mouseJoint, nullptr);
    EXPECT_EQ(test.m_world->GetJointCount(), 1);
    b2Body* picked = test.m_mouseJoint->GetBodyB();
    EXPECT_TRUE(picked == first || picked == second);

    // A second press while dragging only moves the mouse point.
    test.MouseDown(b2Vec2(0.6f, 0.0f));
    // The second point is also inside both boxes, so a press that picked again would have added a
    // joint.
    EXPECT_EQ(test.m_world->GetJointCount(), 1);
    EXPECT_EQ(test.m_mouseJoint->GetBodyB(), picked);
    EXPECT_EQ(test.m_mouseWorldPoint, b2Vec2(0.6f, 0.0f));
}

TEST(Picking, MouseJointPullsAt5HzWithDampingRatio07AndAThousandNewtonsPerKilogram) {
    RecordingTest test;
    // A 1 m square of density 2: mass 2.
    b2Body* body =
        AddBox(test.m_world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), b2Vec2(0.5f, 0.5f), 2.0f);
    ASSERT_FLOAT_EQ(body->GetMass(), 2.0f);
    // Put to sleep on purpose, so that the check for being awake below shows that picking wakes
    // the body. A sleeping body would not follow the mouse.
    body->SetAwake(false);
    const b2Vec2 grab(0.2f, -0.3f);
    test.MouseDown(grab);
    b2MouseJoint* joint = test.m_mouseJoint;
    ASSERT_NE(joint, nullptr);
    // 1000 N per kilogram times a mass of 2.
    EXPECT_FLOAT_EQ(joint->GetMaxForce(), 2000.0f);
    EXPECT_EQ(joint->GetBodyA(), test.m_groundBody);
    EXPECT_EQ(joint->GetBodyB(), body);
    EXPECT_EQ(joint->GetTarget(), grab);
    EXPECT_FALSE(joint->GetCollideConnected());
    EXPECT_TRUE(body->IsAwake());

    float stiffness = 0.0f;
    float damping = 0.0f;
    // The ground is static, so only the picked body's mass enters the result.
    b2LinearStiffness(stiffness, damping, 5.0f, 0.7f, test.m_groundBody, body);
    EXPECT_FLOAT_EQ(joint->GetStiffness(), stiffness);
    EXPECT_FLOAT_EQ(joint->GetDamping(), damping);
    // The same values worked out by hand: omega is about 31.4, so the stiffness m × omega² is
    // about 1974 and the damping 2 × m × ratio × omega about 88.
    const float omega = 2.0f * b2_pi * 5.0f;
    EXPECT_NEAR(joint->GetStiffness(), 2.0f * omega * omega, 0.1f);
    EXPECT_NEAR(joint->GetDamping(), 2.0f * 2.0f * 0.7f * omega, 0.01f);

    test.MouseMove(b2Vec2(1.0f, 1.0f));
    EXPECT_EQ(joint->GetTarget(), b2Vec2(1.0f, 1.0f));
    // The release destroys the joint, so the local pointer must not be used after this line.
    test.MouseUp(b2Vec2(1.0f, 1.0f));
    EXPECT_EQ(test.m_mouseJoint, nullptr);
    EXPECT_EQ(test.m_world->GetJointCount(), 0);
    EXPECT_EQ(test.m_mouseWorldPoint, b2Vec2(1.0f, 1.0f));
}

// Position and velocity are compared exactly, so call this before the world steps. A failed ASSERT
// here leaves only this helper, not the calling test, so a caller that uses the bomb itself must
// check it for null first.
void ExpectBomb(const RecordingTest& test, b2Vec2 position, b2Vec2 velocity) {
    ASSERT_NE(test.m_bomb, nullptr);
    EXPECT_EQ(test.m_bomb->GetPosition(), position);
    EXPECT_EQ(test.m_bomb->GetLinearVelocity(), velocity);
    EXPECT_EQ(test.m_bomb->GetType(), b2_dynamicBody);
    EXPECT_TRUE(test.m_bomb->IsBullet());
    const b2Fixture* fixture = test.m_bomb->GetFixtureList();
    ASSERT_NE(fixture, nullptr);
    // The bomb has this one fixture and no other.
    EXPECT_EQ(fixture->GetNext(), nullptr);
    ASSERT_EQ(fixture->GetType(), b2Shape::e_circle);
    const auto* circle = static_cast<const b2CircleShape*>(fixture->GetShape());
    EXPECT_FLOAT_EQ(circle->m_radius, 0.3f);
    EXPECT_EQ(circle->m_p, b2Vec2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(fixture->GetDensity(), 20.0f);
    EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.2f);
    EXPECT_FLOAT_EQ(fixture->GetRestitution(), 0.0f);
    EXPECT_FALSE(fixture->IsSensor());
    // Box2D's default filter: the bomb collides with every other fixture that keeps the default.
    EXPECT_EQ(fixture->GetFilterData().categoryBits, 0x0001);
    EXPECT_EQ(fixture->GetFilterData().maskBits, 0xFFFF);
    EXPECT_EQ(fixture->GetFilterData().groupIndex, 0);
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Bombs
//-------------------------------------------------------------------------------------------------

TEST(Bombs, AimedFromTheSpawnPointAwayFromTheRelease) {
    struct Case {
        b2Vec2 press, release, velocity;
    };
    // The velocity is 30 × (press - release). Pressing at (1, 2) and releasing at (0.5, 3) gives
    // 30 × (0.5, -1) = (15, -30), like a slingshot; releasing on the spot drops the bomb without
    // speed.
    const Case cases[] = {
        {{1.0f, 2.0f}, {1.0f, 2.0f}, {0.0f, 0.0f}},
        {{1.0f, 2.0f}, {0.5f, 3.0f}, {15.0f, -30.0f}},
    };
    for (const Case& c : cases) {
        RecordingTest test;
        test.ShiftMouseDown(c.press);
        EXPECT_TRUE(test.m_bombSpawning);
        EXPECT_EQ(test.m_bomb, nullptr);
        test.MouseUp(c.release);
        EXPECT_FALSE(test.m_bombSpawning);
        ExpectBomb(test, c.press, c.velocity);
        // Releasing an aim doesn't move the mouse point, which still holds the press.
        EXPECT_EQ(test.m_mouseWorldPoint, c.press);
        // A further release with nothing going on changes nothing.
        b2Body* bomb = test.m_bomb;
        test.MouseUp(c.release);
        EXPECT_EQ(test.m_bomb, bomb);
    }
}

TEST(Bombs, RandomLaunchComesFromThirtyMetresUpFlyingAtMinusFiveTimesItsPosition) {
    RecordingTest test;
    std::set<float> starts;
    for (int i = 0; i < 50; ++i) {
        test.LaunchBomb();
        ASSERT_NE(test.m_bomb, nullptr);
        const b2Vec2 position = test.m_bomb->GetPosition();
        EXPECT_GE(position.x, -15.0f);
        EXPECT_LE(position.x, 15.0f);
        EXPECT_EQ(position.y, 30.0f);
        // Velocity opposite to position aims the bomb at the origin: from (15, 30) it leaves at
        // (-75, -150), which would take it there in 0.2 s without gravity.
        ExpectBomb(test, position, -5.0f * position);
        // Every launch replaces the bomb: the ground body and one bomb.
        EXPECT_EQ(test.m_world->GetBodyCount(), 2);
        starts.insert(position.x);
    }
    // Fifty draws from thousands of possible starts seldom repeat, so more than 40 distinct ones
    // tolerates chance but fails for a fixed start.
    EXPECT_GT(starts.size(), 40u);
}

TEST(Bombs, LaunchingWhileTheBombIsDraggedEndsTheDragQuietly) {
    RecordingTest test;
    test.LaunchBomb(b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 0.0f));
    b2Body* first = test.m_bomb;
    // 0.1 m from the centre is inside the bomb's radius of 0.3, so the press grabs the bomb
    // itself.
    test.MouseDown(b2Vec2(0.1f, 0.0f));
    ASSERT_NE(test.m_mouseJoint, nullptr);
    ASSERT_EQ(test.m_mouseJoint->GetBodyB(), first);

    // Replacing the bomb destroys the old body and with it the mouse joint, so from here on the
    // pointer to the first bomb is dangling.
    test.LaunchBomb();
    EXPECT_EQ(test.m_mouseJoint, nullptr);
    // The harness's own mouse joint is not passed on as a destroyed joint, just as when a dragged
    // body is destroyed directly.
    EXPECT_TRUE(test.m_destroyedJoints.empty());
    EXPECT_EQ(test.m_world->GetJointCount(), 0);
    EXPECT_EQ(test.m_world->GetBodyCount(), 2);
    // The button is still down from the drag. Its release must neither destroy a joint again nor
    // launch another bomb, so both counts stay the same.
    test.MouseUp(b2Vec2(0.1f, 0.0f));
    EXPECT_EQ(test.m_world->GetJointCount(), 0);
    EXPECT_EQ(test.m_world->GetBodyCount(), 2);
}

}  // namespace
