// Scripted drives of the Kestover car from a fresh scene, each checked against what a person
// would see: the car settling on the concrete, the rear wheel spinning up and smoking from a
// standing start, the run across the dirt to the far wall where the spinning wheel keeps
// smoking, and dirt thrown by braking hard on the dirt. Every frame the contact sets match the
// world, no part of the car is below the ground and no particle meets the car or another.
#include <gtest/gtest.h>

#include <cmath>

#include "demo/kestover.h"
#include "support/demo_run.h"

using testing_support::ContactSetsMatchWorld;
using testing_support::DemoRun;
using testing_support::EachRecordInOneKindSet;
using testing_support::NoParticleMeetsCarOrParticle;

namespace {

constexpr float kWheelRadius = 0.4f;
// How far the car may sink into the ground: the solver's allowed overlap and a little more.
constexpr float kSink = 0.03f;
// The wall's inner face at the right end of the track.
constexpr float kRightWall = 126.15351f - 0.035087585f;

float WheelBottom(b2Body* wheel) { return wheel->GetPosition().y - kWheelRadius; }

// No wheel and no corner of the chassis lies below the ground under it.
testing::AssertionResult CarAboveGround(tarvik_Kestover& demo) {
    for (b2WheelJoint* joint : {demo.m_frontWheelJoint, demo.m_rearWheelJoint}) {
        b2Body* wheel = joint->GetBodyB();
        const float ground = demo.heightOfGroundAt(wheel->GetPosition().x);
        if (WheelBottom(wheel) < ground - kSink) {
            return testing::AssertionFailure()
                   << "a wheel is " << ground - WheelBottom(wheel) << " m into the ground";
        }
    }
    const auto* chassis = static_cast<const b2PolygonShape*>(demo.m_carFixture->GetShape());
    for (int32 i = 0; i < chassis->m_count; ++i) {
        const b2Vec2 corner = demo.m_carBody->GetWorldPoint(chassis->m_vertices[i]);
        if (corner.y < demo.heightOfGroundAt(corner.x) - kSink) {
            return testing::AssertionFailure()
                   << "a chassis corner is in the ground at x " << corner.x;
        }
    }
    return testing::AssertionSuccess();
}

// Runs frames and checks what must hold after every one of them.
void RunChecked(DemoRun& run, int frames) {
    for (int i = 0; i < frames; ++i) {
        run.Frame();
        tarvik_Kestover& demo = run.demo();
        ASSERT_TRUE(ContactSetsMatchWorld(demo)) << "frame " << run.frame();
        ASSERT_TRUE(NoParticleMeetsCarOrParticle(demo)) << "frame " << run.frame();
        ASSERT_TRUE(EachRecordInOneKindSet(demo)) << "frame " << run.frame();
        ASSERT_TRUE(CarAboveGround(demo)) << "frame " << run.frame();
    }
}

b2Body* RearWheel(tarvik_Kestover& demo) { return demo.m_rearWheelJoint->GetBodyB(); }
b2Body* FrontWheel(tarvik_Kestover& demo) { return demo.m_frontWheelJoint->GetBodyB(); }

TEST(Drive, LeftAloneTheCarDropsOntoTheConcreteAndRollsOnSlowlyOnBothWheels) {
    DemoRun run;
    tarvik_Kestover& demo = run.demo();
    const float startX = demo.m_carBody->GetPosition().x;
    RunChecked(run, 300);

    for (b2Body* wheel : {FrontWheel(demo), RearWheel(demo)}) {
        const float ground = demo.heightOfGroundAt(wheel->GetPosition().x);
        EXPECT_NEAR(WheelBottom(wheel), ground, kSink);
    }
    // With the motors off the wheels roll freely: the car keeps a little of the forward speed it
    // starts with and creeps on.
    EXPECT_GT(demo.m_carBody->GetPosition().x, startX);
    EXPECT_LT(demo.m_carBody->GetPosition().x, startX + 1.5f);
    EXPECT_LT(demo.m_carBody->GetLinearVelocity().Length(), 0.3f);
    // Level, whatever whole turns its angle has gathered.
    EXPECT_NEAR(std::remainder(demo.m_carBody->GetAngle(), 2.0f * b2_pi), 0.0f, 0.05f);
    // Both wheels stand on the concrete, the chassis touches nothing, and nothing slides.
    EXPECT_EQ(demo.m_rubberConcreteContacts.size(), 2u);
    EXPECT_TRUE(demo.m_steelConcreteContacts.empty());
    EXPECT_EQ(run.spawned(), 0);
}

TEST(Drive, HoldingDFromTheStartSpinsTheRearWheelAndThrowsSmoke) {
    DemoRun run;
    tarvik_Kestover& demo = run.demo();
    const float startX = demo.m_carBody->GetPosition().x;
    run.Press("d");
    RunChecked(run, 10);
    // The rear wheel spins clockwise at the motor's speed, its rim far faster than the car.
    EXPECT_NEAR(RearWheel(demo)->GetAngularVelocity(), -1600.0f * 0.0174532924f, 1.5f);
    EXPECT_GT(kWheelRadius * std::fabs(RearWheel(demo)->GetAngularVelocity()),
              3.0f * demo.m_carBody->GetLinearVelocity().Length());
    EXPECT_FALSE(demo.m_frontWheelJoint->IsMotorEnabled());

    const long spawnedInTheFirstTenFrames = run.spawned();
    int smokeFromRear = 0;
    for (int i = 10; i < 120; ++i) {
        RunChecked(run, 1);
        for (simpleParticle* particle : run.spawnedLastFrame()) {
            const float x = particle->body->GetPosition().x;
            smokeFromRear += std::fabs(x - RearWheel(demo)->GetPosition().x) < 0.5f ? 1 : 0;
        }
    }
    EXPECT_GT(run.spawned(PT_SMOKE), 20);
    EXPECT_EQ(run.spawned(PT_SMOKE), run.spawned());
    // Spawned under the rear wheel, the one sliding.
    EXPECT_GT(smokeFromRear, 0.8f * static_cast<float>(run.spawned() - spawnedInTheFirstTenFrames));
    EXPECT_GT(demo.m_carBody->GetPosition().x, startX + 5.0f);
}

// Right all the way, in rear-wheel drive: over the concrete, across the dirt and against the wall
// at the far end, where the rear wheel keeps spinning on the concrete and smoking while the car
// stands. The chassis rests against the wall without sliding, so no sparks fly.
TEST(Drive, TheCarCrossesTheDirtToTheFarWallAndSmokesSpinningAgainstIt) {
    DemoRun run;
    tarvik_Kestover& demo = run.demo();
    run.Press("d");
    int framesOnDirt = 0;
    int firstFrameAtWall = 0;
    while (run.frame() < 1200 && firstFrameAtWall == 0) {
        RunChecked(run, 1);
        const float x = demo.m_carBody->GetPosition().x;
        framesOnDirt += demo.m_rubberDirtContacts.empty() ? 0 : 1;
        if (x > kRightWall - 2.0f) {
            firstFrameAtWall = run.frame();
        }
    }
    ASSERT_GT(firstFrameAtWall, 0)
        << "the car got no further than x = " << demo.m_carBody->GetPosition().x;
    EXPECT_GT(framesOnDirt, 60);
    EXPECT_EQ(demo.m_fourWheelDrive, 0);

    RunChecked(run, 60);
    const float standing = demo.m_carBody->GetPosition().x;
    const long smokeBefore = run.spawned(PT_SMOKE);
    RunChecked(run, 60);
    EXPECT_NEAR(demo.m_carBody->GetPosition().x, standing, 0.05f);
    EXPECT_LT(demo.m_carBody->GetPosition().x, kRightWall - 1.4f);
    EXPECT_LT(RearWheel(demo)->GetAngularVelocity(), -25.0f);
    EXPECT_GT(run.spawned(PT_SMOKE) - smokeBefore, 40);
    EXPECT_EQ(run.spawned(PT_SPARK), 0);
    EXPECT_EQ(run.spawned(PT_DIRT), 0);
}

// On the dirt at full speed, the brake locks both wheels; they slide, throwing dirt forward along
// the car's motion until it stops.
TEST(Drive, BrakingHardOnTheDirtAtSpeedThrowsDirtForward) {
    DemoRun run;
    tarvik_Kestover& demo = run.demo();
    run.Press("d");
    while (demo.m_carBody->GetPosition().x < 36.0f) {
        RunChecked(run, 1);
        ASSERT_LT(run.frame(), 700) << "the car never reached the dirt";
    }
    ASSERT_GT(demo.m_carBody->GetLinearVelocity().x, 8.0f);
    const long smokeBefore = run.spawned(PT_SMOKE);
    ASSERT_EQ(run.spawned(PT_DIRT), 0) << "driving on the dirt throws none";

    run.Release("d");
    run.Press("s");
    int thrownForward = 0;
    for (int i = 0; i < 30; ++i) {
        RunChecked(run, 1);
        for (simpleParticle* particle : run.spawnedLastFrame()) {
            thrownForward += particle->body->GetLinearVelocity().x > 0.0f ? 1 : 0;
        }
    }
    EXPECT_NEAR(RearWheel(demo)->GetAngularVelocity(), 0.0f, 1.0f);
    EXPECT_NEAR(FrontWheel(demo)->GetAngularVelocity(), 0.0f, 1.0f);
    EXPECT_GT(run.spawned(PT_DIRT), 20);
    EXPECT_GT(thrownForward, 0.8f * static_cast<float>(run.spawned(PT_DIRT)));

    RunChecked(run, 120);
    EXPECT_LT(demo.m_carBody->GetLinearVelocity().Length(), 0.2f);
    EXPECT_EQ(run.spawned(PT_SMOKE), smokeBefore);
    EXPECT_EQ(run.spawned(PT_SPARK), 0);
}

}  // namespace
