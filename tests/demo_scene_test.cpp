// The Kestover scene as construction leaves it: the bodies, fixtures and joints with their
// values and list orders, what the set-up finds in them (chassis, front and rear wheel, ground
// fixtures), the track's surface from wall to wall, identical worlds from every construction,
// and particles passing through the car onto the ground. No frame is run, so nothing draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "demo/kestover.h"

namespace {

std::unique_ptr<tarvik_Kestover> NewDemo() { return std::make_unique<tarvik_Kestover>(); }

std::vector<b2Body*> Bodies(b2World* world) {
    std::vector<b2Body*> bodies;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        bodies.push_back(body);
    }
    return bodies;
}

std::vector<b2Fixture*> Fixtures(b2Body* body) {
    std::vector<b2Fixture*> fixtures;
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        fixtures.push_back(fixture);
    }
    return fixtures;
}

std::vector<b2WheelJoint*> WheelJoints(b2World* world) {
    std::vector<b2WheelJoint*> joints;
    for (b2Joint* joint = world->GetJointList(); joint; joint = joint->GetNext()) {
        EXPECT_EQ(joint->GetType(), e_wheelJoint);
        joints.push_back(static_cast<b2WheelJoint*>(joint));
    }
    return joints;
}

// How many of the four material predicates hold for a fixture.
int MaterialCount(tarvik_Kestover& demo, b2Fixture* fixture) {
    return demo.fixtureIsSteel(fixture) + demo.fixtureIsConcrete(fixture) +
           demo.fixtureIsDirt(fixture) + demo.fixtureIsRubber(fixture);
}

// True when the polygon has exactly these body-local vertices, in any order (the library's hull
// may reorder them), on a body at the given position.
testing::AssertionResult HasLocalVertices(b2Fixture* fixture, const std::vector<b2Vec2>& local,
                                          b2Vec2 bodyPosition) {
    if (fixture->GetType() != b2Shape::e_polygon) {
        return testing::AssertionFailure() << "not a polygon";
    }
    const auto* polygon = static_cast<const b2PolygonShape*>(fixture->GetShape());
    if (polygon->m_count != static_cast<int32>(local.size())) {
        return testing::AssertionFailure() << polygon->m_count << " vertices";
    }
    for (const b2Vec2& vertex : local) {
        bool found = false;
        for (int32 i = 0; i < polygon->m_count; ++i) {
            found = found || polygon->m_vertices[i] == vertex;
        }
        if (!found) {
            return testing::AssertionFailure()
                   << "no vertex (" << vertex.x << ", " << vertex.y << ")";
        }
    }
    EXPECT_EQ(fixture->GetBody()->GetPosition(), bodyPosition);
    return testing::AssertionSuccess();
}

TEST(Scene, ConstructionLeavesSixBodiesTwoJointsUnderGravityAndNothingDriving) {
    auto demo = NewDemo();
    EXPECT_EQ(demo->m_world->GetBodyCount(), 6);
    EXPECT_EQ(demo->m_world->GetJointCount(), 2);
    EXPECT_EQ(demo->m_world->GetGravity(), b2Vec2(0.0f, -10.0f));
    EXPECT_EQ(demo->m_groundBody->GetFixtureList(), nullptr);

    EXPECT_EQ(demo->m_controlState, 0);
    EXPECT_EQ(demo->m_fourWheelDrive, 0);
    EXPECT_EQ(demo->m_nextParticleIndex, 0);
    EXPECT_TRUE(demo->m_particlePool.empty());
    EXPECT_TRUE(demo->m_smokeParticles.empty());
    EXPECT_TRUE(demo->m_sparkParticles.empty());
    EXPECT_TRUE(demo->m_dirtParticles.empty());
    EXPECT_TRUE(demo->m_steelConcreteContacts.empty());
    EXPECT_TRUE(demo->m_rubberConcreteContacts.empty());
    EXPECT_TRUE(demo->m_steelDirtContacts.empty());
    EXPECT_TRUE(demo->m_rubberDirtContacts.empty());
}

// The world lists bodies newest first: rear wheel, chassis, front wheel, concrete, dirt, and last
// the harness's fixtureless ground body.
TEST(Scene, BodiesAndFixturesCarryTheirTabledValues) {
    struct BodyRow {
        const char* role;
        b2BodyType type;
        b2Vec2 position;
        float angle;
        b2Vec2 linearVelocity;
        float angularVelocity;
        int polygons, circles;
        float friction, density;
        uint16 maskBits;
        float mass;  // 0 for static bodies
    };
    const BodyRow rows[] = {
        {"rear wheel",
         b2_dynamicBody,
         {-53.579792f, 0.3696106f},
         6.526381f,
         {0.03949823f, 0.0f},
         -0.09887694f,
         0,
         1,
         0.9f,
         1.0f,
         0xFFFD,
         0.503f},
        {"chassis",
         b2_dynamicBody,
         {-52.560413f, 0.8890351f},
         6.247134f,
         {0.18594174f, 0.4062659f},
         -0.104570836f,
         1,
         0,
         0.5f,
         1.0f,
         0xFFFD,
         3.4025f},
        {"front wheel",
         b2_dynamicBody,
         {-51.578648f, 0.3655048f},
         10.187813f,
         {0.0437046f, 0.0f},
         -0.10997757f,
         0,
         1,
         0.9f,
         1.5f,
         0xFFFD,
         0.754f},
        {"concrete",
         b2_staticBody,
         {-0.035087585f, -20.579199f},
         0.0f,
         {0.0f, 0.0f},
         0.0f,
         24,
         0,
         0.8f,
         1.0f,
         0xFFFF,
         0.0f},
        {"dirt",
         b2_staticBody,
         {26.78408f, -20.580944f},
         0.0f,
         {0.0f, 0.0f},
         0.0f,
         27,
         0,
         0.25f,
         1.0f,
         0xFFFF,
         0.0f},
    };

    auto demo = NewDemo();
    const std::vector<b2Body*> bodies = Bodies(demo->m_world);
    ASSERT_EQ(bodies.size(), 6u);
    EXPECT_EQ(bodies[5], demo->m_groundBody);

    int polygons = 0;
    int circles = 0;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const BodyRow& row = rows[i];
        b2Body* body = bodies[i];
        SCOPED_TRACE(row.role);
        EXPECT_EQ(body->GetType(), row.type);
        EXPECT_EQ(body->GetPosition(), row.position);
        EXPECT_EQ(body->GetAngle(), row.angle);
        // The tabled velocity is the body origin's; the library keeps the centre of mass's.
        const b2Vec2 originVelocity = body->GetLinearVelocityFromLocalPoint(b2Vec2(0.0f, 0.0f));
        EXPECT_NEAR(originVelocity.x, row.linearVelocity.x, 1e-6f);
        EXPECT_NEAR(originVelocity.y, row.linearVelocity.y, 1e-6f);
        EXPECT_EQ(body->GetAngularVelocity(), row.angularVelocity);
        EXPECT_EQ(body->GetLinearDamping(), 0.0f);
        EXPECT_EQ(body->GetAngularDamping(), 0.0f);
        EXPECT_EQ(body->GetGravityScale(), 1.0f);
        EXPECT_TRUE(body->IsSleepingAllowed());
        EXPECT_TRUE(body->IsEnabled());
        EXPECT_FALSE(body->IsBullet());
        EXPECT_FALSE(body->IsFixedRotation());
        EXPECT_EQ(body->GetUserData().pointer, 0u);
        EXPECT_NEAR(body->GetMass(), row.mass, 0.0005f);

        int bodyPolygons = 0;
        int bodyCircles = 0;
        for (b2Fixture* fixture : Fixtures(body)) {
            if (fixture->GetType() == b2Shape::e_polygon) {
                ++bodyPolygons;
            } else if (fixture->GetType() == b2Shape::e_circle) {
                ++bodyCircles;
                const auto* circle = static_cast<const b2CircleShape*>(fixture->GetShape());
                EXPECT_EQ(circle->m_radius, 0.4f);
                EXPECT_EQ(circle->m_p, b2Vec2(0.0f, 0.0f));
            }
            EXPECT_EQ(fixture->GetFriction(), row.friction);
            EXPECT_EQ(fixture->GetDensity(), row.density);
            EXPECT_EQ(fixture->GetRestitution(), 0.0f);
            EXPECT_FALSE(fixture->IsSensor());
            EXPECT_EQ(fixture->GetFilterData().categoryBits, 0x0001);
            EXPECT_EQ(fixture->GetFilterData().maskBits, row.maskBits);
            EXPECT_EQ(fixture->GetFilterData().groupIndex, 0);
        }
        EXPECT_EQ(bodyPolygons, row.polygons);
        EXPECT_EQ(bodyCircles, row.circles);
        polygons += bodyPolygons;
        circles += bodyCircles;
    }
    EXPECT_EQ(polygons, 52);
    EXPECT_EQ(circles, 2);

    // The chassis: six vertices, its long slope at the front (+x), 3.4025 square metres.
    EXPECT_TRUE(HasLocalVertices(
        demo->m_carFixture,
        {{1.5f, -0.5f}, {1.5f, 0.0f}, {0.0f, 0.9f}, {-1.15f, 0.9f}, {-1.5f, 0.2f}, {-1.5f, -0.5f}},
        rows[1].position));
}

TEST(Scene, GroundFixturesRunConcreteThenDirtEachNewestFirst) {
    auto demo = NewDemo();
    const std::vector<b2Fixture*>& ground = demo->m_groundFixtures;
    ASSERT_EQ(ground.size(), 51u);

    // In the world's body order (concrete was created after dirt) and each body's fixture order.
    std::vector<b2Fixture*> expected;
    for (b2Body* body : Bodies(demo->m_world)) {
        if (body->GetType() == b2_staticBody) {
            for (b2Fixture* fixture : Fixtures(body)) {
                expected.push_back(fixture);
            }
        }
    }
    EXPECT_EQ(ground, expected);

    for (size_t i = 0; i < ground.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(demo->fixtureIsConcrete(ground[i]), i < 24);
        EXPECT_EQ(demo->fixtureIsDirt(ground[i]), i >= 24);
        EXPECT_EQ(MaterialCount(*demo, ground[i]), 1);
    }
    // The first is the last concrete polygon made, the last the first dirt polygon made.
    EXPECT_TRUE(HasLocalVertices(
        ground.front(), {{98.8455f, 20.5f}, {86.1386f, 20.498692f}, {86.1386f, 14.365032f}},
        {-0.035087585f, -20.579199f}));
    EXPECT_TRUE(HasLocalVertices(ground.back(),
                                 {{5.8115044f, 20.472961f},
                                  {4.032586f, 20.500832f},
                                  {-0.5177555f, 20.500872f},
                                  {-0.5177555f, 14.367212f}},
                                 {26.78408f, -20.580944f}));
}

// The ground polygons' total area and centroid per body, in its own frame, as the vertex tables
// give them: a slip in any vertex moves one or the other.
TEST(Scene, GroundPolygonsCoverTheTabledAreas) {
    auto demo = NewDemo();
    struct Cover {
        const char* role;
        b2Vec2 position;
        float area;
        b2Vec2 centroid;
    };
    const Cover covers[] = {
        {"dirt", {26.78408f, -20.580944f}, 378.599606f, {29.596182f, 17.532517f}},
        {"concrete", {-0.035087585f, -20.579199f}, 790.152171f, {24.076623f, 17.5768f}},
    };
    for (const Cover& cover : covers) {
        SCOPED_TRACE(cover.role);
        float area = 0.0f;
        b2Vec2 moment(0.0f, 0.0f);
        int bodies = 0;
        for (b2Body* body : Bodies(demo->m_world)) {
            if (body->GetPosition() != cover.position) {
                continue;
            }
            ++bodies;
            for (b2Fixture* fixture : Fixtures(body)) {
                b2MassData mass;
                fixture->GetMassData(&mass);
                area += mass.mass;
                moment += mass.mass * mass.center;
            }
        }
        EXPECT_EQ(bodies, 1);
        EXPECT_NEAR(area, cover.area, 0.01f);
        EXPECT_NEAR(moment.x / area, cover.centroid.x, 1e-4f);
        EXPECT_NEAR(moment.y / area, cover.centroid.y, 1e-4f);
    }
}

TEST(Scene, SetUpFindsTheSteelChassisAndTheRubberWheelsFrontFirst) {
    auto demo = NewDemo();
    ASSERT_NE(demo->m_carBody, nullptr);
    EXPECT_EQ(demo->m_carBody->GetType(), b2_dynamicBody);
    EXPECT_NEAR(demo->m_carBody->GetMass(), 3.4025f, 1e-5f);
    EXPECT_EQ(demo->m_carFixture, demo->m_carBody->GetFixtureList());
    EXPECT_EQ(demo->m_carFixture->GetNext(), nullptr);
    EXPECT_TRUE(demo->fixtureIsSteel(demo->m_carFixture));
    EXPECT_EQ(MaterialCount(*demo, demo->m_carFixture), 1);

    ASSERT_NE(demo->m_frontWheelJoint, nullptr);
    ASSERT_NE(demo->m_rearWheelJoint, nullptr);
    b2Body* front = demo->m_frontWheelJoint->GetBodyB();
    b2Body* rear = demo->m_rearWheelJoint->GetBodyB();
    EXPECT_EQ(front->GetPosition().x, -51.578648f);
    EXPECT_EQ(rear->GetPosition().x, -53.579792f);
    EXPECT_EQ(demo->m_frontWheelJoint->GetBodyA(), demo->m_carBody);
    EXPECT_EQ(demo->m_rearWheelJoint->GetBodyA(), demo->m_carBody);
    // The front wheel is the denser one.
    EXPECT_NEAR(front->GetMass(), 0.754f, 0.0005f);
    EXPECT_NEAR(rear->GetMass(), 0.503f, 0.0005f);

    ASSERT_EQ(demo->m_wheelFixtures.size(), 2u);
    EXPECT_EQ(demo->m_wheelFixtures[0], front->GetFixtureList());
    EXPECT_EQ(demo->m_wheelFixtures[1], rear->GetFixtureList());
    for (b2Fixture* wheel : demo->m_wheelFixtures) {
        EXPECT_TRUE(demo->fixtureIsRubber(wheel));
        EXPECT_EQ(MaterialCount(*demo, wheel), 1);
    }
}

// Each wheel's spring, worked out by hand from 3.8 Hz and the damping ratio 0.7 on the effective
// mass along the wheel's axis, chassis turning included, with the bodies where the scene puts them:
//   chassis: mass 3.4025 kg, centre (-0.14858, 0.10385) in its own frame, inertia about that
//     centre 2.56641 kg m^2, angle 6.247134 rad, so its axis (0, 1) points along (0.03604,
//     0.99935);
//   wheels: rubber discs of radius 0.4 m, front of density 1.5 (0.75398 kg), rear of density 1.0
//     (0.50265 kg); each is anchored at its centre, so its turning adds nothing;
//   the chassis's lever s = (d + rA) x axis, (d + rA) running from the chassis's centre to the
//     wheel's: front (1.12651, -0.63266), s = 1.14858; rear (-0.87464, -0.62856), s = -0.85141;
//   1/m = 1/3.4025 + 1/m_wheel + s^2/2.56641:
//     front 0.29390 + 1.32629 + 0.51404 = 2.13423, m = 0.468553 kg;
//     rear 0.29390 + 1.98944 + 0.28246 = 2.56580, m = 0.389742 kg;
//   w = 2 pi 3.8 = 23.87610 rad/s, w^2 = 570.0684;
//   stiffness m w^2: front 267.107 N/m, rear 222.180 N/m;
//   damping 2 m 0.7 w: front 15.6621 N s/m, rear 13.0277 N s/m.
// On the bodies' reduced mass alone (3.4025 m_wheel / (3.4025 + m_wheel)), as the physics library's
// own helper takes it, the springs would come out at 351.85 and 249.66 N/m instead.
TEST(Scene, WheelJointsAreSprungAt3Point8HertzWithMotorsEnabledAtRest) {
    auto demo = NewDemo();
    const std::vector<b2WheelJoint*> joints = WheelJoints(demo->m_world);
    ASSERT_EQ(joints.size(), 2u);
    // Newest first: the rear wheel's joint, then the front wheel's.
    EXPECT_EQ(joints[0], demo->m_rearWheelJoint);
    EXPECT_EQ(joints[1], demo->m_frontWheelJoint);

    struct JointRow {
        b2WheelJoint* joint;
        b2Vec2 anchorOnChassis;
        float stiffness, damping;  // as worked out above
    };
    const JointRow rows[] = {
        {demo->m_frontWheelJoint, {1.0f, -0.6f}, 267.107f, 15.6621f},
        {demo->m_rearWheelJoint, {-0.9999982f, -0.65f}, 222.180f, 13.0277f},
    };
    for (const JointRow& row : rows) {
        b2WheelJoint* joint = row.joint;
        // Within the last digit written; single precision gives 267.1073 and 15.66211 for the
        // front wheel, 222.1798 and 13.02774 for the rear.
        EXPECT_NEAR(joint->GetStiffness(), row.stiffness, 0.001f);
        EXPECT_NEAR(joint->GetDamping(), row.damping, 0.0001f);
        EXPECT_TRUE(joint->IsMotorEnabled());
        EXPECT_EQ(joint->GetMotorSpeed(), 0.0f);
        EXPECT_EQ(joint->GetMaxMotorTorque(), 20.0f);
        EXPECT_EQ(joint->GetLocalAnchorA(), row.anchorOnChassis);
        EXPECT_EQ(joint->GetLocalAnchorB(), b2Vec2(0.0f, 0.0f));
        EXPECT_EQ(joint->GetLocalAxisA(), b2Vec2(0.0f, 1.0f));
        EXPECT_FALSE(joint->GetCollideConnected());
        EXPECT_FALSE(joint->IsLimitEnabled());
        EXPECT_EQ(joint->GetUserData().pointer, 0u);
    }
}

// Everything a construction sets, in list order, so that any difference in value or order shows.
void ExpectSameFixture(b2Fixture* a, b2Fixture* b) {
    ASSERT_EQ(a->GetType(), b->GetType());
    EXPECT_EQ(a->GetFriction(), b->GetFriction());
    EXPECT_EQ(a->GetDensity(), b->GetDensity());
    EXPECT_EQ(a->GetRestitution(), b->GetRestitution());
    EXPECT_EQ(a->GetFilterData().categoryBits, b->GetFilterData().categoryBits);
    EXPECT_EQ(a->GetFilterData().maskBits, b->GetFilterData().maskBits);
    if (a->GetType() == b2Shape::e_polygon) {
        const auto* pa = static_cast<const b2PolygonShape*>(a->GetShape());
        const auto* pb = static_cast<const b2PolygonShape*>(b->GetShape());
        ASSERT_EQ(pa->m_count, pb->m_count);
        for (int32 i = 0; i < pa->m_count; ++i) {
            EXPECT_EQ(pa->m_vertices[i], pb->m_vertices[i]);
            EXPECT_EQ(pa->m_normals[i], pb->m_normals[i]);
        }
    } else {
        EXPECT_EQ(a->GetShape()->m_radius, b->GetShape()->m_radius);
    }
}

TEST(Scene, TwoConstructionsBuildIdenticalWorldsInIdenticalOrder) {
    auto first = NewDemo();
    auto second = NewDemo();
    const std::vector<b2Body*> a = Bodies(first->m_world);
    const std::vector<b2Body*> b = Bodies(second->m_world);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i]->GetType(), b[i]->GetType());
        EXPECT_EQ(a[i]->GetPosition(), b[i]->GetPosition());
        EXPECT_EQ(a[i]->GetAngle(), b[i]->GetAngle());
        EXPECT_EQ(a[i]->GetLinearVelocity(), b[i]->GetLinearVelocity());
        EXPECT_EQ(a[i]->GetAngularVelocity(), b[i]->GetAngularVelocity());
        EXPECT_EQ(a[i]->GetMass(), b[i]->GetMass());
        EXPECT_EQ(a[i]->GetInertia(), b[i]->GetInertia());
        const std::vector<b2Fixture*> fa = Fixtures(a[i]);
        const std::vector<b2Fixture*> fb = Fixtures(b[i]);
        ASSERT_EQ(fa.size(), fb.size());
        for (size_t k = 0; k < fa.size(); ++k) {
            ExpectSameFixture(fa[k], fb[k]);
        }
    }
    const std::vector<b2WheelJoint*> ja = WheelJoints(first->m_world);
    const std::vector<b2WheelJoint*> jb = WheelJoints(second->m_world);
    ASSERT_EQ(ja.size(), jb.size());
    for (size_t i = 0; i < ja.size(); ++i) {
        EXPECT_EQ(ja[i]->GetBodyB()->GetPosition(), jb[i]->GetBodyB()->GetPosition());
        EXPECT_EQ(ja[i]->GetLocalAnchorA(), jb[i]->GetLocalAnchorA());
        EXPECT_EQ(ja[i]->GetStiffness(), jb[i]->GetStiffness());
        EXPECT_EQ(ja[i]->GetDamping(), jb[i]->GetDamping());
    }
    // The set-up's findings sit at the same places in both worlds.
    ASSERT_EQ(first->m_groundFixtures.size(), second->m_groundFixtures.size());
    for (size_t i = 0; i < first->m_groundFixtures.size(); ++i) {
        ExpectSameFixture(first->m_groundFixtures[i], second->m_groundFixtures[i]);
    }
    EXPECT_EQ(first->m_carBody->GetPosition(), second->m_carBody->GetPosition());
    EXPECT_EQ(first->m_frontWheelJoint->GetBodyB()->GetPosition(),
              second->m_frontWheelJoint->GetBodyB()->GetPosition());
}

// Sampled every centimetre: wherever a wheel or a particle may come down between the walls there
// is ground, the concrete and the dirt meet without a hole, and the surface stays low. A ray 2 km
// long finds a surface to about 0.1 mm.
TEST(Scene, TrackIsGroundFromWallToWallWithoutAHole) {
    auto demo = NewDemo();
    const float concreteY = -20.579199f;
    const float dirtY = -20.580944f;
    const float leftWallInside = -57.751644f - 0.035087585f;
    const float rightWallInside = 126.15351f - 0.035087585f;
    const float wallTop = 28.49147f + concreteY;
    float lowest = 1000.0f;
    float highest = -1000.0f;
    for (int cm = -5860; cm <= 12700; ++cm) {
        const float x = 0.01f * static_cast<float>(cm);
        const float height = demo->heightOfGroundAt(x);
        ASSERT_GT(height, -6.3f) << "no ground at x = " << x;
        if (x > leftWallInside + 0.005f && x < rightWallInside - 0.005f) {
            lowest = std::min(lowest, height);
            highest = std::max(highest, height);
        } else if (x < leftWallInside - 0.005f || x > rightWallInside + 0.005f) {
            EXPECT_NEAR(height, wallTop, 0.001f) << "wall at x = " << x;
        }
    }
    EXPECT_NEAR(lowest, 20.413267f + dirtY, 0.001f);   // the dirt's deepest dip
    EXPECT_NEAR(highest, 21.069635f + dirtY, 0.001f);  // the dirt's highest bump
    // The concrete's flat surface at the car's start, and no ground beyond the ends.
    EXPECT_NEAR(demo->heightOfGroundAt(-50.0f), 20.5f + concreteY, 0.0005f);
    EXPECT_EQ(demo->heightOfGroundAt(-58.7f), -1000.0f);
    EXPECT_EQ(demo->heightOfGroundAt(127.1f), -1000.0f);
}

TEST(Scene, ParticleReleasedAboveTheCarFallsThroughItOntoTheGround) {
    auto demo = NewDemo();
    std::unique_ptr<simpleParticle> particle = demo->createParticle();
    b2Body* body = particle->body;
    const float x = demo->m_carBody->GetPosition().x;
    body->SetTransform(b2Vec2(x, 3.0f), 0.0f);

    const std::vector<b2Fixture*> car = {demo->m_carFixture, demo->m_wheelFixtures[0],
                                         demo->m_wheelFixtures[1]};
    bool passedTheChassisTop = false;
    for (int step = 0; step < 120; ++step) {
        demo->m_world->Step(1.0f / 60.0f, 8, 3);
        passedTheChassisTop = passedTheChassisTop || body->GetPosition().y < 1.0f;
        for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
            for (b2Fixture* part : car) {
                EXPECT_NE(edge->contact->GetFixtureA(), part);
                EXPECT_NE(edge->contact->GetFixtureB(), part);
            }
        }
    }
    EXPECT_TRUE(passedTheChassisTop);
    // At rest on the concrete right under the car, its centre a radius and the polygons' skin
    // above the surface.
    EXPECT_NEAR(body->GetPosition().x, x, 1e-4f);
    EXPECT_NEAR(body->GetPosition().y, demo->heightOfGroundAt(x) + 0.015f, 0.005f);
    EXPECT_NEAR(body->GetLinearVelocity().Length(), 0.0f, 0.01f);
    bool touchesGround = false;
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
        b2Contact* contact = edge->contact;
        b2Fixture* other = contact->GetFixtureA()->GetBody() == body ? contact->GetFixtureB()
                                                                     : contact->GetFixtureA();
        touchesGround = touchesGround || (contact->IsTouching() && demo->fixtureIsConcrete(other));
    }
    EXPECT_TRUE(touchesGround);
}

}  // namespace
