// Materials and contact bookkeeping of the Kestover demo: which fixture pairs are steel or rubber
// on concrete or dirt (in either fixture order, at the friction and mass boundaries), how the
// contact callbacks fill and empty the four sets, and that the sets always hold exactly the
// touching contacts of their pair while the world steps, bombs land and are replaced, and the car
// drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "demo/kestover.h"
#include "support/demo_run.h"

using testing_support::ContactSetsMatchWorld;
using testing_support::DemoRun;
using testing_support::ProbeContact;

namespace {

enum class Pair { None, SteelConcrete, RubberConcrete, SteelDirt, RubberDirt };

// The pairs in the order of the demo's table; the enum names them in the cases below.
const char* Name(Pair pair) {
    return pair == Pair::None ? "none"
                              : tarvik_Kestover::kMaterialPairs[static_cast<size_t>(pair) - 1].name;
}

// The pair of the demo's table for which `holds` is true, or None; fails the calling test when
// it holds for more than one.
template <typename Holds>
Pair OnePairWhere(Holds holds) {
    Pair found = Pair::None;
    int count = 0;
    int place = 0;
    for (const tarvik_Kestover::MaterialPair& entry : tarvik_Kestover::kMaterialPairs) {
        ++place;
        if (holds(entry) && count++ == 0) {
            found = static_cast<Pair>(place);
        }
    }
    EXPECT_LE(count, 1);
    return found;
}

// The pair the demo's predicates find.
Pair PredicatesSay(tarvik_Kestover& demo, b2Contact* contact) {
    return OnePairWhere(
        [&](const tarvik_Kestover::MaterialPair& pair) { return (demo.*pair.matches)(contact); });
}

// The pair whose set holds the contact.
Pair SetsHold(tarvik_Kestover& demo, b2Contact* contact) {
    return OnePairWhere([&](const tarvik_Kestover::MaterialPair& pair) {
        return (demo.*pair.contacts).count(contact) != 0;
    });
}

size_t SetSizes(tarvik_Kestover& demo) {
    size_t size = 0;
    for (const tarvik_Kestover::MaterialPair& pair : tarvik_Kestover::kMaterialPairs) {
        size += (demo.*pair.contacts).size();
    }
    return size;
}

b2Body* AddBody(tarvik_Kestover& demo, b2BodyType type, b2Vec2 position) {
    b2BodyDef def;
    def.type = type;
    def.position = position;
    return demo.m_world->CreateBody(&def);
}

b2Fixture* AddBox(b2Body* body, float halfSize, float friction, float density = 1.0f) {
    b2PolygonShape box;
    box.SetAsBox(halfSize, halfSize);
    b2FixtureDef def;
    def.shape = &box;
    def.friction = friction;
    def.density = density;
    return body->CreateFixture(&def);
}

// A dynamic body of exactly the given mass, away from the scene.
b2Fixture* AddBodyOfMass(tarvik_Kestover& demo, float mass, b2Vec2 position) {
    b2Fixture* fixture = AddBox(AddBody(demo, b2_dynamicBody, position), 0.1f, 0.9f);
    b2MassData data{mass, b2Vec2(0.0f, 0.0f), 0.01f};
    fixture->GetBody()->SetMassData(&data);
    EXPECT_EQ(fixture->GetBody()->GetMass(), mass);
    return fixture;
}

TEST(Materials, EachFixturePairFallsIntoItsOneSetInEitherOrder) {
    auto demo = std::make_unique<tarvik_Kestover>();
    tarvik_Kestover& d = *demo;
    b2Fixture* chassis = d.m_carFixture;
    b2Fixture* front = d.m_wheelFixtures[0];
    b2Fixture* rear = d.m_wheelFixtures[1];
    b2Fixture* concrete = d.m_groundFixtures.front();
    b2Fixture* dirt = d.m_groundFixtures.back();

    d.LaunchBomb(b2Vec2(0.0f, 40.0f), b2Vec2(0.0f, 0.0f));
    b2Fixture* bomb = d.m_bomb->GetFixtureList();
    ASSERT_GT(d.m_bomb->GetMass(), 0.4f);
    const float half = 0.5f;
    b2Fixture* halfFriction = AddBox(AddBody(d, b2_staticBody, {0, 50}), 1.0f, half);
    b2Fixture* justAboveHalf =
        AddBox(AddBody(d, b2_staticBody, {0, 60}), 1.0f, std::nextafter(half, 1.0f));
    b2Fixture* justBelowHalf =
        AddBox(AddBody(d, b2_staticBody, {0, 70}), 1.0f, std::nextafter(half, 0.0f));
    b2Fixture* kinematic = AddBox(AddBody(d, b2_kinematicBody, {0, 80}), 1.0f, 0.8f);
    // The float nearest 0.4 lies just above the double 0.4, so it is rubber; the float below not.
    b2Fixture* massPointFour = AddBodyOfMass(d, 0.4f, {10, 50});
    b2Fixture* massBelowPointFour = AddBodyOfMass(d, std::nextafter(0.4f, 0.0f), {10, 60});
    b2Fixture* light = AddBox(AddBody(d, b2_dynamicBody, {10, 70}), 0.1f, 0.9f);
    std::unique_ptr<simpleParticle> particle = d.createParticle();
    b2Fixture* particleFixture = particle->body->GetFixtureList();

    struct Case {
        const char* what;
        b2Fixture* a;
        b2Fixture* b;
        Pair pair;
    };
    const Case cases[] = {
        {"chassis on concrete", chassis, concrete, Pair::SteelConcrete},
        {"chassis on dirt", chassis, dirt, Pair::SteelDirt},
        {"front wheel on concrete", front, concrete, Pair::RubberConcrete},
        {"rear wheel on concrete", rear, concrete, Pair::RubberConcrete},
        {"front wheel on dirt", front, dirt, Pair::RubberDirt},
        {"rear wheel on dirt", rear, dirt, Pair::RubberDirt},
        {"bomb on concrete", bomb, concrete, Pair::RubberConcrete},
        {"bomb on dirt", bomb, dirt, Pair::RubberDirt},
        {"wheel on chassis", front, chassis, Pair::None},
        {"wheel on wheel", front, rear, Pair::None},
        {"wheel on bomb", rear, bomb, Pair::None},
        {"chassis on bomb", chassis, bomb, Pair::None},
        {"wheel on friction 0.5", front, halfFriction, Pair::None},
        {"chassis on friction 0.5", chassis, halfFriction, Pair::None},
        {"wheel just above 0.5", front, justAboveHalf, Pair::RubberConcrete},
        {"wheel just below 0.5", front, justBelowHalf, Pair::RubberDirt},
        {"wheel on kinematic", front, kinematic, Pair::None},
        {"mass 0.4 on concrete", massPointFour, concrete, Pair::RubberConcrete},
        {"mass below 0.4 on dirt", massBelowPointFour, dirt, Pair::None},
        {"light body on concrete", light, concrete, Pair::None},
        {"particle on concrete", particleFixture, concrete, Pair::None},
        {"particle on dirt", particleFixture, dirt, Pair::None},
        {"concrete on dirt", concrete, dirt, Pair::None},
    };
    for (const Case& c : cases) {
        for (bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (swapped ? ", fixtures swapped" : ""));
            ProbeContact contact(swapped ? c.b : c.a, swapped ? c.a : c.b);
            EXPECT_STREQ(Name(PredicatesSay(d, &contact)), Name(c.pair));

            d.BeginContact(&contact);
            EXPECT_STREQ(Name(SetsHold(d, &contact)), Name(c.pair));
            EXPECT_EQ(SetSizes(d), c.pair == Pair::None ? 0u : 1u);
            // A second begin changes nothing.
            d.BeginContact(&contact);
            EXPECT_EQ(SetSizes(d), c.pair == Pair::None ? 0u : 1u);

            d.EndContact(&contact);
            EXPECT_EQ(SetSizes(d), 0u);
            // Nor does ending it again.
            d.EndContact(&contact);
            EXPECT_EQ(SetSizes(d), 0u);
        }
    }
}

TEST(Materials, EndingAContactThatWasNeverInsertedLeavesTheOthers) {
    auto demo = std::make_unique<tarvik_Kestover>();
    ProbeContact held(demo->m_groundFixtures.front(), demo->m_wheelFixtures[0]);
    ProbeContact stranger(demo->m_groundFixtures.front(), demo->m_wheelFixtures[1]);
    demo->BeginContact(&held);
    demo->EndContact(&stranger);
    EXPECT_EQ(demo->m_rubberConcreteContacts, tarvik_Kestover::ContactSet{&held});
    EXPECT_EQ(SetSizes(*demo), 1u);
}

// Through the world's own callbacks, without drawing: the settled car stands on both wheels on
// the concrete; a bomb that lands joins the rubber set and leaves it when a new bomb replaces
// it; a heavy box resting on friction 0.5 touches but enters no set.
TEST(Materials, WorldStepsKeepTheSetsToTheTouchingContactsOfEachPair) {
    auto demo = std::make_unique<tarvik_Kestover>();
    b2World* world = demo->m_world;
    b2Fixture* platform = AddBox(AddBody(*demo, b2_staticBody, {-30.0f, 5.0f}), 1.0f, 0.5f);
    b2Fixture* box = AddBox(AddBody(*demo, b2_dynamicBody, {-30.0f, 6.2f}), 0.2f, 0.9f, 5.0f);
    ASSERT_GT(box->GetBody()->GetMass(), 0.4f);
    auto step = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            world->Step(1.0f / 60.0f, 8, 3);
            ASSERT_TRUE(ContactSetsMatchWorld(*demo)) << "after step " << i;
        }
    };

    step(60);
    EXPECT_EQ(demo->m_rubberConcreteContacts.size(), 2u);
    EXPECT_TRUE(demo->m_steelConcreteContacts.empty());
    EXPECT_TRUE(demo->m_steelDirtContacts.empty());
    EXPECT_TRUE(demo->m_rubberDirtContacts.empty());
    bool boxOnPlatform = false;
    for (b2ContactEdge* edge = box->GetBody()->GetContactList(); edge; edge = edge->next) {
        boxOnPlatform = boxOnPlatform ||
                        (edge->contact->IsTouching() && (edge->contact->GetFixtureA() == platform ||
                                                         edge->contact->GetFixtureB() == platform));
    }
    EXPECT_TRUE(boxOnPlatform);

    demo->LaunchBomb(b2Vec2(-40.0f, 2.0f), b2Vec2(0.0f, -5.0f));
    b2Body* firstBomb = demo->m_bomb;
    step(60);
    ASSERT_EQ(demo->m_rubberConcreteContacts.size(), 3u);
    bool bombInSet = false;
    for (b2Contact* contact : demo->m_rubberConcreteContacts) {
        bombInSet = bombInSet || contact->GetFixtureA()->GetBody() == firstBomb ||
                    contact->GetFixtureB()->GetBody() == firstBomb;
    }
    EXPECT_TRUE(bombInSet);

    // The replacement starts high in the air: the first bomb's contact ends as its body goes.
    demo->LaunchBomb(b2Vec2(-40.0f, 30.0f), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(demo->m_rubberConcreteContacts.size(), 2u);
    EXPECT_TRUE(ContactSetsMatchWorld(*demo));
    step(5);
}

// While the car drives, brakes, turns back in four-wheel drive and bombs fall around it, every
// frame leaves the sets matching the world.
TEST(Materials, SetsMatchTheWorldEveryFrameWhileTheCarDrives) {
    DemoRun run;
    tarvik_Kestover& demo = run.demo();
    struct Segment {
        const char* keys;
        int frames;
    };
    const Segment script[] = {{"d", 240}, {"s", 60}, {"4a", 150}, {"", 60}};
    size_t mostContacts = 0;
    for (const Segment& segment : script) {
        run.Press(segment.keys);
        for (int i = 0; i < segment.frames; ++i) {
            if (run.frame() % 50 == 0) {
                const b2Vec2 car = demo.m_carBody->GetPosition();
                demo.LaunchBomb(car + b2Vec2(2.0f, 4.0f), b2Vec2(0.0f, -10.0f));
            }
            run.Frame();
            ASSERT_TRUE(ContactSetsMatchWorld(demo)) << "frame " << run.frame();
            mostContacts = std::max(mostContacts, SetSizes(demo));
        }
        run.Release(segment.keys);
    }
    // The check saw more than the two wheels: bombs and the braking car added contacts.
    EXPECT_GE(mostContacts, 3u);
}

}  // namespace
