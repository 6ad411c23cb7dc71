// Particles of the Kestover demo: the records and bodies the pool makes and reuses oldest first,
// life from strength, placement on the ground under the contact, launch and behaviour of each
// kind, collisions only with the ground and bombs; and their generation from sliding contacts:
// the strength threshold, the first manifold point, and which set makes which kind in a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "demo/kestover.h"
#include "harness/random.h"
#include "support/demo_run.h"

using testing_support::DemoRun;
using testing_support::EachRecordInOneKindSet;
using testing_support::FirstWorldPoint;
using testing_support::KindOf;
using testing_support::NoParticleMeetsCarOrParticle;
using testing_support::ProbeContact;

namespace {

const b2Vec2 kStill(0.0f, 0.0f);

std::unique_ptr<tarvik_Kestover> NewDemo() { return std::make_unique<tarvik_Kestover>(); }

// The record the last spawn used.
simpleParticle* LastSpawned(tarvik_Kestover& demo) {
    const int index = (demo.m_nextParticleIndex + tarvik_Kestover::kMaxParticles - 1) %
                      tarvik_Kestover::kMaxParticles;
    return demo.m_particlePool[index].get();
}

TEST(Particles, CreatedRecordIsATinyFixedRotationCircleOutsideThePool) {
    auto demo = NewDemo();
    std::unique_ptr<simpleParticle> particle = demo->createParticle();
    EXPECT_EQ(particle->life, 1.0f);
    EXPECT_TRUE(demo->m_particlePool.empty());
    EXPECT_TRUE(demo->m_smokeParticles.empty() && demo->m_sparkParticles.empty() &&
                demo->m_dirtParticles.empty());
    EXPECT_EQ(demo->m_world->GetBodyCount(), 7);

    b2Body* body = particle->body;
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_TRUE(body->IsFixedRotation());
    EXPECT_EQ(body->GetPosition(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(body->GetGravityScale(), 1.0f);
    EXPECT_EQ(body->GetLinearDamping(), 0.0f);
    EXPECT_TRUE(body->IsAwake());
    EXPECT_FALSE(body->IsBullet());

    b2Fixture* fixture = body->GetFixtureList();
    ASSERT_NE(fixture, nullptr);
    EXPECT_EQ(fixture->GetNext(), nullptr);
    ASSERT_EQ(fixture->GetType(), b2Shape::e_circle);
    EXPECT_EQ(fixture->GetShape()->m_radius, 0.01f);
    EXPECT_EQ(static_cast<const b2CircleShape*>(fixture->GetShape())->m_p, b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(fixture->GetDensity(), 1.0f);
    EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.2f);
    EXPECT_EQ(fixture->GetRestitution(), 0.0f);
    EXPECT_FALSE(fixture->IsSensor());
    EXPECT_EQ(fixture->GetFilterData().categoryBits, 0x0002);
    EXPECT_EQ(fixture->GetFilterData().maskBits, 0x0001);
    EXPECT_EQ(fixture->GetFilterData().groupIndex, 0);
    // Far too light to count as rubber.
    EXPECT_FALSE(demo->fixtureIsRubber(fixture));
}

// Each spawn goes to its own x, so the record a spawn used is the one whose body went there.
TEST(Particles, PoolHandsOutRecordsInOrderThenReusesTheOldestWhateverTheKind) {
    auto demo = NewDemo();
    const int bodiesBefore = demo->m_world->GetBodyCount();
    auto xOf = [](int spawn) { return -50.0f + 0.25f * static_cast<float>(spawn % 400); };
    std::vector<b2Body*> bodies;
    for (int spawn = 0; spawn < 250; ++spawn) {
        SCOPED_TRACE(spawn);
        const _particleType kind = kParticleKinds[(spawn * 7 / 3) % std::size(kParticleKinds)].type;
        demo->spawnParticle(kind, b2Vec2(xOf(spawn), 3.0f), kStill, kStill, 2.0f);

        const int record = spawn % 100;
        ASSERT_EQ(demo->m_particlePool.size(), static_cast<size_t>(std::min(spawn + 1, 100)));
        EXPECT_EQ(demo->m_nextParticleIndex, spawn < 100 ? spawn + 1 : (spawn + 1) % 100);
        simpleParticle* particle = demo->m_particlePool[record].get();
        EXPECT_EQ(particle->body->GetPosition().x, xOf(spawn));
        EXPECT_EQ(KindOf(*demo, particle), kind);
        ASSERT_TRUE(EachRecordInOneKindSet(*demo));
        if (spawn < 100) {
            bodies.push_back(particle->body);
        } else {
            // Reused: the same record and body, nothing new in the world.
            EXPECT_EQ(particle->body, bodies[record]);
            EXPECT_EQ(demo->m_world->GetBodyCount(), bodiesBefore + 100);
        }
    }
}

TEST(Particles, ReusedRecordMovesToItsNewKindSetAndPlace) {
    auto demo = NewDemo();
    demo->spawnParticle(PT_SPARK, b2Vec2(-40.0f, 0.0f), kStill, kStill, 1.5f);
    simpleParticle* first = demo->m_particlePool[0].get();
    for (int spawn = 1; spawn < 100; ++spawn) {
        demo->spawnParticle(PT_SMOKE, b2Vec2(-30.0f, 0.0f), kStill, kStill, 1.5f);
    }
    first->life = 0.2f;
    first->body->SetTransform(b2Vec2(-45.0f, 3.0f), 1.0f);
    ASSERT_EQ(demo->m_sparkParticles.count(first), 1u);

    demo->spawnParticle(PT_DIRT, b2Vec2(30.0f, 0.0f), kStill, kStill, 3.0f);
    EXPECT_EQ(LastSpawned(*demo), first);
    EXPECT_EQ(demo->m_sparkParticles.count(first), 0u);
    EXPECT_EQ(demo->m_dirtParticles.count(first), 1u);
    EXPECT_EQ(first->body->GetPosition().x, 30.0f);
    EXPECT_EQ(first->body->GetAngle(), 0.0f);
    EXPECT_FLOAT_EQ(first->life, 0.9f);
    EXPECT_EQ(first->body->GetGravityScale(), 1.0f);
    EXPECT_TRUE(EachRecordInOneKindSet(*demo));

    // Spawned again as the same kind, it simply stays in its set.
    for (int spawn = 0; spawn < 100; ++spawn) {
        demo->spawnParticle(PT_DIRT, b2Vec2(31.0f, 0.0f), kStill, kStill, 3.0f);
    }
    EXPECT_EQ(LastSpawned(*demo), first);
    EXPECT_EQ(demo->m_dirtParticles.count(first), 1u);
    EXPECT_TRUE(EachRecordInOneKindSet(*demo));
}

// The kind sets keep their records, and so age and draw them, in the pool's order whatever the
// heap gave them, so that overlapping particles come out the same in every run. Blocks of a
// record's size freed lowest address first are handed out again highest first: the records made
// next lie in the heap against the pool's order.
TEST(Particles, KindSetsHoldTheirRecordsInThePoolsOrderWhateverTheirAddresses) {
    auto demo = NewDemo();
    std::vector<std::unique_ptr<simpleParticle>> blocks(40);
    for (auto& block : blocks) {
        block = std::make_unique<simpleParticle>();
    }
    std::sort(blocks.begin(), blocks.end());
    for (auto& block : blocks) {
        block.reset();
    }
    for (int spawn = 0; spawn < 150; ++spawn) {
        demo->spawnParticle(kParticleKinds[spawn % std::size(kParticleKinds)].type,
                            b2Vec2(-50.0f + 0.25f * spawn, 5.0f), kStill, kStill, 2.0f);
    }
    auto slotOf = [&](const simpleParticle* particle) {
        for (size_t slot = 0; slot < demo->m_particlePool.size(); ++slot) {
            if (demo->m_particlePool[slot].get() == particle) {
                return static_cast<int>(slot);
            }
        }
        return -1;
    };
    for (const ParticleKind& kind : kParticleKinds) {
        SCOPED_TRACE(kind.name);
        std::vector<int> slots;
        for (const simpleParticle* particle : (*demo).*kind.particles) {
            slots.push_back(slotOf(particle));
        }
        EXPECT_TRUE(std::is_sorted(slots.begin(), slots.end())) << testing::PrintToString(slots);
    }
}

TEST(Particles, LifeIsThreeTenthsOfTheStrengthAtMostOne) {
    struct Case {
        float strength;
        float lowest, highest;  // life lies in [lowest, highest]
    };
    const Case cases[] = {
        {std::nextafter(1.0f, 2.0f), std::nextafter(0.3f, 1.0f), 0.30001f},
        {1.5f, 0.45f, 0.45f},
        {2.0f, 0.6f, 0.6f},
        {10.0f / 3.0f, 1.0f, 1.0f},
        {3.4f, 1.0f, 1.0f},
        {1000.0f, 1.0f, 1.0f},
    };
    auto demo = NewDemo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        demo->spawnParticle(PT_SMOKE, b2Vec2(-40.0f, 0.0f), kStill, kStill, c.strength);
        const float life = LastSpawned(*demo)->life;
        EXPECT_EQ(life, static_cast<float>(std::min(1.0, c.strength * 0.3)));
        EXPECT_GE(life, c.lowest);
        EXPECT_LE(life, c.highest);
    }
}

// The contact's y plays no part: the particle starts 5 cm above the highest static surface under
// the contact's x, whatever stands on it.
TEST(Particles, SpawnPlacesTheBodyJustAboveTheGroundUnderTheContact) {
    auto demo = NewDemo();
    const float carX = demo->m_carBody->GetPosition().x;
    demo->LaunchBomb(b2Vec2(-30.0f, 3.0f), kStill);
    struct Case {
        const char* where;
        b2Vec2 contact;
        float expectedY;
    };
    const float concreteSurface = 20.5f - 20.579199f;
    const float wallTop = 28.49147f - 20.579199f;
    const Case cases[] = {
        {"on the concrete", {-40.0f, 3.0f}, concreteSurface + 0.05f},
        {"under the car", {carX, 0.8f}, concreteSurface + 0.05f},
        {"under the bomb", {-30.0f, -2.0f}, concreteSurface + 0.05f},
        {"on the dirt's top", {26.465607f + 26.78408f, 0.0f}, 21.069635f - 20.580944f + 0.05f},
        {"on a wall", {-58.2f, 0.0f}, wallTop + 0.05f},
        {"beyond the track", {200.0f, 0.0f}, -999.95f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        demo->spawnParticle(PT_SPARK, c.contact, kStill, kStill, 2.0f);
        const b2Body* body = LastSpawned(*demo)->body;
        EXPECT_EQ(body->GetPosition().x, c.contact.x);
        EXPECT_NEAR(body->GetPosition().y, c.expectedY, 0.0005f);
    }
    EXPECT_EQ(LastSpawned(*demo)->body->GetPosition().y, static_cast<float>(-1000.0 + 0.05));
}

struct Launch {
    b2Vec2 velocity;
    float gravityScale, damping, restitution, friction;
};

Launch SpawnWithSeed(tarvik_Kestover& demo, _particleType kind, b2Vec2 velocityA, b2Vec2 velocityB,
                     unsigned seed) {
    SharedRandomSequence() = RandomSequence(seed);
    demo.spawnParticle(kind, b2Vec2(-40.0f, 0.0f), velocityA, velocityB, 2.0f);
    const b2Body* body = LastSpawned(demo)->body;
    const b2Fixture* fixture = body->GetFixtureList();
    return {body->GetLinearVelocity(), body->GetGravityScale(), body->GetLinearDamping(),
            fixture->GetRestitution(), fixture->GetFriction()};
}

// With the same random draws, the launch differs from a still contact's by the kind's share of
// the two bodies' summed velocity; the random part spans the kind's spread on each axis; the body
// takes the kind's gravity, damping, restitution and friction.
TEST(Particles, EachKindLaunchesWithItsShareOfTheSurfaceVelocityAndBehavesAsTabled) {
    const b2Vec2 velocityA(12.0f, -3.0f);
    const b2Vec2 velocityB(-2.0f, 8.0f);
    auto demo = NewDemo();
    for (const ParticleKind& kind : kParticleKinds) {
        SCOPED_TRACE(kind.name);
        for (unsigned seed : {1u, 7u, 12345u}) {
            const Launch still = SpawnWithSeed(*demo, kind.type, kStill, kStill, seed);
            const Launch moving = SpawnWithSeed(*demo, kind.type, velocityA, velocityB, seed);
            const b2Vec2 carried = moving.velocity - still.velocity;
            EXPECT_NEAR(carried.x, kind.inheritedVelocity * 10.0f, 1e-5f);
            EXPECT_NEAR(carried.y, kind.inheritedVelocity * 5.0f, 1e-5f);
            EXPECT_EQ(moving.gravityScale, kind.gravityScale);
            EXPECT_EQ(moving.damping, kind.linearDamping);
            EXPECT_EQ(moving.restitution, kind.restitution);
            EXPECT_EQ(moving.friction, kind.friction);
        }

        // The random part covers the kind's range on each axis and never leaves it.
        float largestX = 0.0f;
        float largestY = 0.0f;
        for (unsigned seed = 1; seed <= 300; ++seed) {
            const b2Vec2 v = SpawnWithSeed(*demo, kind.type, kStill, kStill, seed).velocity;
            EXPECT_LE(std::fabs(v.x), kind.randomSpread);
            EXPECT_LE(std::fabs(v.y), kind.randomSpread);
            largestX = std::max(largestX, std::fabs(v.x));
            largestY = std::max(largestY, std::fabs(v.y));
        }
        EXPECT_GT(largestX, 0.9f * kind.randomSpread);
        EXPECT_GT(largestY, 0.9f * kind.randomSpread);
    }
}

TEST(Particles, AgeingKeepsLoweringLifeAndKeepsTheRecord) {
    auto demo = NewDemo();
    demo->spawnParticle(PT_DIRT, b2Vec2(-40.0f, 0.0f), kStill, kStill, 1.5f);
    simpleParticle* particle = demo->m_particlePool[0].get();
    for (int i = 0; i < 100; ++i) {
        demo->decreaseParticleLife(&demo->m_dirtParticles, 0.005f);
    }
    EXPECT_NEAR(particle->life, -0.05f, 1e-5f);
    // Another kind's ageing leaves it alone.
    demo->decreaseParticleLife(&demo->m_smokeParticles, 0.5f);
    EXPECT_NEAR(particle->life, -0.05f, 1e-5f);
    EXPECT_EQ(demo->m_dirtParticles.count(particle), 1u);
    EXPECT_EQ(demo->m_world->GetBodyCount(), 7);
}

// Particles dropped together on one spot all come to rest on it, since they pass through each
// other; dropped on the car they fall through to the concrete, dropped on a bomb they stay on it.
TEST(Particles, LandOnGroundAndBombsButPassThroughTheCarAndEachOther) {
    auto demo = NewDemo();
    b2World* world = demo->m_world;
    demo->LaunchBomb(b2Vec2(-40.0f, 0.25f), kStill);
    for (int i = 0; i < 60; ++i) {
        world->Step(1.0f / 60.0f, 8, 3);
    }
    const b2Vec2 bomb = demo->m_bomb->GetPosition();
    const float carX = demo->m_carBody->GetPosition().x;

    struct Drop {
        const char* onto;
        float x;
        float restingY;
    };
    const float ground = demo->heightOfGroundAt(-45.0f);
    const Drop drops[] = {
        {"the concrete", -45.0f, ground + 0.015f},
        {"the chassis", carX, ground + 0.015f},
        {"the bomb", bomb.x, bomb.y + 0.3f + 0.005f},
    };
    std::vector<std::vector<b2Body*>> dropped;
    for (const Drop& drop : drops) {
        dropped.emplace_back();
        for (int i = 0; i < 5; ++i) {
            demo->spawnParticle(PT_DIRT, b2Vec2(drop.x, 0.0f), kStill, kStill, 2.0f);
            b2Body* body = LastSpawned(*demo)->body;
            body->SetTransform(b2Vec2(drop.x, 2.5f), 0.0f);
            body->SetLinearVelocity(kStill);
            dropped.back().push_back(body);
        }
    }
    for (int i = 0; i < 120; ++i) {
        world->Step(1.0f / 60.0f, 8, 3);
        ASSERT_TRUE(NoParticleMeetsCarOrParticle(*demo));
    }
    for (size_t d = 0; d < std::size(drops); ++d) {
        SCOPED_TRACE(drops[d].onto);
        for (b2Body* body : dropped[d]) {
            // Colliding particles could not come closer than about 1.5 cm.
            EXPECT_LT(b2Distance(body->GetPosition(), dropped[d].front()->GetPosition()), 0.005f);
            EXPECT_NEAR(body->GetPosition().x, drops[d].x, 0.002f);
            EXPECT_NEAR(body->GetPosition().y, drops[d].restingY, 0.006f);
        }
    }
}

// Where the chassis's underside meets the ground, in world coordinates.
b2Vec2 UnderTheChassis(tarvik_Kestover& demo) {
    return demo.m_carBody->GetWorldPoint(b2Vec2(0.0f, -0.5f));
}

// Where a wheel's rim meets the ground below its centre.
b2Vec2 UnderTheWheel(b2Body* wheel) { return wheel->GetPosition() - b2Vec2(0.0f, 0.4f); }

// A chassis sliding over concrete: friction product 0.4, so 2.5 m/s is exactly the threshold.
TEST(Generation, SpawnsOnlyWhenSpeedTimesFrictionsExceedsOne) {
    static_assert(2.5f * (0.8f * 0.5f) == 1.0f, "2.5 m/s is exactly the threshold");
    struct Case {
        const char* what;
        b2Vec2 chassisVelocity;
        bool spawns;
    };
    const Case cases[] = {
        {"still", {0.0f, 0.0f}, false},
        {"strength exactly 1", {2.5f, 0.0f}, false},
        {"strength exactly 1 backwards", {-2.5f, 0.0f}, false},
        {"just above", {std::nextafter(2.5f, 3.0f), 0.0f}, true},
        {"pressing into the ground", {0.0f, -3.0f}, true},
        {"sliding fast", {9.0f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto demo = NewDemo();
        demo->m_carBody->SetAngularVelocity(0.0f);
        demo->m_carBody->SetLinearVelocity(c.chassisVelocity);
        ProbeContact sliding(demo->m_groundFixtures.front(), demo->m_carFixture,
                             {UnderTheChassis(*demo)});
        tarvik_Kestover::ContactSet contacts{&sliding};
        demo->checkParticleGeneratingContacts(&contacts, PT_SPARK);
        ASSERT_EQ(demo->m_particlePool.size(), c.spawns ? 1u : 0u);
        if (c.spawns) {
            const float strength = c.chassisVelocity.Length() * (0.8f * 0.5f);
            EXPECT_EQ(demo->m_particlePool[0]->life,
                      static_cast<float>(std::min(1.0, strength * 0.3)));
            EXPECT_EQ(demo->m_sparkParticles.size(), 1u);
        }
    }
}

TEST(Generation, TwoPointContactSpawnsOneParticleAtItsFirstPoint) {
    const b2Vec2 rearCorner(-1.5f, -0.5f);
    const b2Vec2 frontCorner(1.5f, -0.5f);
    for (bool rearFirst : {true, false}) {
        SCOPED_TRACE(rearFirst ? "rear corner first" : "front corner first");
        auto demo = NewDemo();
        demo->m_carBody->SetAngularVelocity(0.0f);
        demo->m_carBody->SetLinearVelocity(b2Vec2(6.0f, 0.0f));
        const b2Vec2 rear = demo->m_carBody->GetWorldPoint(rearCorner);
        const b2Vec2 front = demo->m_carBody->GetWorldPoint(frontCorner);
        ProbeContact sliding(
            demo->m_groundFixtures.front(), demo->m_carFixture,
            rearFirst ? std::vector<b2Vec2>{rear, front} : std::vector<b2Vec2>{front, rear});
        const float firstX = FirstWorldPoint(&sliding).x;
        EXPECT_NEAR(firstX, rearFirst ? rear.x : front.x, 1e-4f);

        tarvik_Kestover::ContactSet contacts{&sliding};
        demo->checkParticleGeneratingContacts(&contacts, PT_SPARK);
        ASSERT_EQ(demo->m_particlePool.size(), 1u);
        EXPECT_EQ(demo->m_particlePool[0]->body->GetPosition().x, firstX);
    }
}

TEST(Generation, NothingToExamineLeavesThePoolUntouched) {
    auto demo = NewDemo();
    for (int i = 0; i < 3; ++i) {
        demo->spawnParticle(PT_SMOKE, b2Vec2(-40.0f + i, 0.0f), kStill, kStill, 2.0f);
    }
    auto snapshot = [&] {
        std::vector<float> state{static_cast<float>(demo->m_nextParticleIndex)};
        for (const auto& record : demo->m_particlePool) {
            state.push_back(record->life);
            state.push_back(record->body->GetPosition().x);
            state.push_back(record->body->GetLinearVelocity().y);
        }
        return state;
    };
    const std::vector<float> before = snapshot();

    tarvik_Kestover::ContactSet empty;
    demo->checkParticleGeneratingContacts(&empty, PT_DIRT);
    EXPECT_EQ(snapshot(), before);

    // A contact with no manifold points is passed over however fast it slides.
    demo->m_carBody->SetLinearVelocity(b2Vec2(30.0f, 0.0f));
    ProbeContact pointless(demo->m_groundFixtures.front(), demo->m_carFixture);
    tarvik_Kestover::ContactSet contacts{&pointless};
    demo->checkParticleGeneratingContacts(&contacts, PT_SPARK);
    EXPECT_EQ(snapshot(), before);
}

// The speed that counts is the wheel's surface at the contact point: spinning on the spot makes
// smoke, rolling without slip at speed makes none.
TEST(Generation, WheelSurfaceSpeedDecidesNotTheCarsSpeed) {
    struct Case {
        const char* what;
        float linearX, angular;
        bool spawns;
    };
    const Case cases[] = {
        {"spinning on the spot", 0.0f, -27.9f, true},
        {"rolling at 10 m/s", 10.0f, -25.0f, false},
        {"locked, sliding at 10 m/s", 10.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto demo = NewDemo();
        b2Body* wheel = demo->m_rearWheelJoint->GetBodyB();
        wheel->SetTransform(wheel->GetPosition(), 0.0f);
        wheel->SetLinearVelocity(b2Vec2(c.linearX, 0.0f));
        wheel->SetAngularVelocity(c.angular);
        ProbeContact touch(demo->m_groundFixtures.front(), demo->m_wheelFixtures[1],
                           {UnderTheWheel(wheel)});
        EXPECT_LT(b2Distance(FirstWorldPoint(&touch), UnderTheWheel(wheel)), 1e-4f);
        tarvik_Kestover::ContactSet contacts{&touch};
        demo->checkParticleGeneratingContacts(&contacts, PT_SMOKE);
        EXPECT_EQ(demo->m_smokeParticles.size(), c.spawns ? 1u : 0u);
    }
}

// In a frame, before the world steps, each set spawns its own kind: steel on concrete sparks,
// rubber on concrete smoke, and either on dirt dirt, in that order. The fresh records keep the
// life they were given, since the frame ages particles before it spawns.
TEST(Generation, FrameSpawnsEachSetsKindInOrder) {
    DemoRun run;
    tarvik_Kestover& demo = run.demo();
    b2Body* rear = demo.m_rearWheelJoint->GetBodyB();
    demo.m_carBody->SetAngularVelocity(0.0f);
    demo.m_carBody->SetLinearVelocity(b2Vec2(10.0f, 0.0f));
    rear->SetAngularVelocity(0.0f);
    rear->SetLinearVelocity(b2Vec2(10.0f, 0.0f));
    b2Fixture* concrete = demo.m_groundFixtures.front();
    b2Fixture* dirt = demo.m_groundFixtures.back();
    ProbeContact steelOnDirt(dirt, demo.m_carFixture, {UnderTheChassis(demo)});
    ProbeContact rubberOnDirt(dirt, demo.m_wheelFixtures[1], {UnderTheWheel(rear)});
    ProbeContact rubberOnConcrete(concrete, demo.m_wheelFixtures[1], {UnderTheWheel(rear)});
    ProbeContact steelOnConcrete(concrete, demo.m_carFixture, {UnderTheChassis(demo)});
    demo.m_steelDirtContacts.insert(&steelOnDirt);
    demo.m_rubberDirtContacts.insert(&rubberOnDirt);
    demo.m_rubberConcreteContacts.insert(&rubberOnConcrete);
    demo.m_steelConcreteContacts.insert(&steelOnConcrete);

    run.Frame();
    demo.m_steelDirtContacts.erase(&steelOnDirt);
    demo.m_rubberDirtContacts.erase(&rubberOnDirt);
    demo.m_rubberConcreteContacts.erase(&rubberOnConcrete);
    demo.m_steelConcreteContacts.erase(&steelOnConcrete);

    ASSERT_EQ(demo.m_particlePool.size(), 4u);
    EXPECT_EQ(KindOf(demo, demo.m_particlePool[0].get()), PT_SPARK);
    EXPECT_EQ(KindOf(demo, demo.m_particlePool[1].get()), PT_SMOKE);
    EXPECT_EQ(KindOf(demo, demo.m_particlePool[2].get()), PT_DIRT);
    EXPECT_EQ(KindOf(demo, demo.m_particlePool[3].get()), PT_DIRT);
    // Sliding at 10 m/s: strength 4, 7.2, 1.25 and 2.25.
    EXPECT_EQ(demo.m_particlePool[2]->life, static_cast<float>(10.0f * (0.5f * 0.25f) * 0.3));
    EXPECT_EQ(demo.m_particlePool[0]->life, 1.0f);
}

// Unpaused frames age each kind by its own amount.
TEST(Generation, FramesAgeEachKindByItsOwnAmount) {
    DemoRun run;
    tarvik_Kestover& demo = run.demo();
    for (const ParticleKind& kind : kParticleKinds) {
        demo.spawnParticle(kind.type, b2Vec2(-40.0f, 0.0f), kStill, kStill, 2.0f);
    }
    run.Frames(10);
    ASSERT_EQ(run.spawned(), 0);
    for (size_t record = 0; record < std::size(kParticleKinds); ++record) {
        const ParticleKind& kind = kParticleKinds[record];
        SCOPED_TRACE(kind.name);
        EXPECT_NEAR(demo.m_particlePool[record]->life, 0.6f - 10.0f * kind.lifePerStep, 1e-5f);
    }
}

}  // namespace
