/*
 * Runs and draws one Box2D world: Step applies the settings, advances the world, then draws
 * shapes, text and overlays. While the world steps, it calls PreSolve, which fills the contact
 * buffer that Step has just emptied and DrawOverlays reads afterwards. Between steps the mouse
 * methods act on the same world, dragging a dynamic body by a mouse joint or aiming a bomb. Text
 * lines share one cursor that each line moves down and DrawTitle sets back, so the title belongs
 * before a frame's other lines.
 */
#include "harness/test.h"

#include <cstdarg>
#include <cstdio>

#include "harness/random.h"

namespace {

const b2Color kDragPointColor(0.0f, 1.0f, 0.0f);
const b2Color kDragLineColor(0.8f, 0.8f, 0.8f);
const b2Color kBombAimColor(0.0f, 0.0f, 1.0f);
const b2Color kAddedPointColor(0.3f, 0.95f, 0.3f);
const b2Color kPersistedPointColor(0.3f, 0.3f, 0.95f);
const b2Color kNormalColor(0.9f, 0.9f, 0.9f);
const b2Color kImpulseColor(0.9f, 0.9f, 0.3f);

constexpr int kTextX = 5;
constexpr int kLineSpacing = 25;
constexpr float kPickHalfExtent = 0.001f;
// The drag's force limit grows with the body's mass, so light and heavy bodies follow alike: 1000
// N per kg is 100 times the weight under a gravity of 10.
constexpr float kDragForcePerKilogram = 1000.0f;

// The eight timings of one world step, in the order the profile lines show them.
struct ProfileLine {
    // Must hold three floating-point conversions, which DrawProfile fills with the last step's
    // time, the average and the maximum.
    const char* format;
    float b2Profile::*timing;
};
constexpr ProfileLine kProfileLines[] = {
    {"step [ave] (max) = %5.2f [%6.2f] (%6.2f)", &b2Profile::step},
    {"collide [ave] (max) = %5.2f [%6.2f] (%6.2f)", &b2Profile::collide},
    {"solve [ave] (max) = %5.2f [%6.2f] (%6.2f)", &b2Profile::solve},
    {"solve init [ave] (max) = %5.2f [%6.2f] (%6.2f)", &b2Profile::solveInit},
    {"solve velocity [ave] (max) = %5.2f [%6.2f] (%6.2f)", &b2Profile::solveVelocity},
    {"solve position [ave] (max) = %5.2f [%6.2f] (%6.2f)", &b2Profile::solvePosition},
    {"solveTOI [ave] (max) = %5.2f [%6.2f] (%6.2f)", &b2Profile::solveTOI},
    {"broad-phase [ave] (max) = %5.2f [%6.2f] (%6.2f)", &b2Profile::broadphase},
};

}  // namespace

float RandomFloat(float lo, float hi) {
    // Keeps 15 bits, so there are 32768 possible values and both ends can occur: for (-15, 15), 0
    // gives -15 and 32767 gives 15. Each call advances the sequence shared with its other users.
    float r = static_cast<float>(SharedRandomSequence().Next() & 0x7FFF);
    r /= 32767.0f;
    return (hi - lo) * r + lo;
}

void DestructionListener::SayGoodbye(b2Joint* joint) {
    // Box2D reports joints that vanish along with a body, for instance when LaunchBomb destroys a
    // bomb being dragged. Without this reset the next MouseMove would use a freed joint.
    if (m_test->m_mouseJoint == joint) {
        m_test->m_mouseJoint = nullptr;
    } else {
        m_test->JointDestroyed(joint);
    }
}

void DestructionListener::SayGoodbye(b2Fixture*) {}

QueryCallback::QueryCallback(const b2Vec2& point) : m_point(point), m_fixture(nullptr) {}

bool QueryCallback::ReportFixture(b2Fixture* fixture) {
    // The query reports fixtures whose bounding boxes overlap the area, so the exact shape still
    // has to be tested. Returning false ends the search at the first hit; among overlapping bodies
    // the tree's order decides.
    if (fixture->GetBody()->GetType() == b2_dynamicBody && fixture->TestPoint(m_point)) {
        m_fixture = fixture;
        return false;
    }
    return true;
}

Test::Test() {
    m_world = new b2World(b2Vec2(0.0f, -10.0f));
    m_bomb = nullptr;
    m_textLine = 30;
    m_mouseJoint = nullptr;
    m_contactPointCount = 0;

    // The world keeps pointers to this object and its members, so the object must stay at its
    // address while the world lives.
    m_destructionListener.m_test = this;
    m_world->SetDestructionListener(&m_destructionListener);
    m_world->SetContactListener(this);
    m_world->SetDebugDraw(&m_debugDraw);

    m_bombSpawning = false;
    m_stepCount = 0;

    b2BodyDef bodyDef;
    // A default definition makes a static body without fixtures; it collides with nothing and
    // serves as the fixed end of the mouse joint.
    m_groundBody = m_world->CreateBody(&bodyDef);

    m_maxProfile = b2Profile{};
    m_totalProfile = b2Profile{};
}

Test::~Test() {
    // Deleting the world frees every body, fixture and joint in it at once.
    delete m_world;
    m_world = nullptr;
}

// Runs before the contact is solved, so the impulses recorded are those carried over from the step
// before, and 0 for a new point. Points beyond k_maxContactPoints are dropped.
void Test::PreSolve(b2Contact* contact, const b2Manifold* oldManifold) {
    const b2Manifold* manifold = contact->GetManifold();
    if (manifold->pointCount == 0) {
        return;
    }

    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();

    b2PointState state1[b2_maxManifoldPoints];
    b2PointState state2[b2_maxManifoldPoints];
    b2GetPointStates(state1, state2, oldManifold, manifold);

    b2WorldManifold worldManifold;
    contact->GetWorldManifold(&worldManifold);

    for (int32 i = 0; i < manifold->pointCount && m_contactPointCount < k_maxContactPoints; ++i) {
        ContactPoint* cp = m_contactPoints + m_contactPointCount;
        cp->fixtureA = fixtureA;
        cp->fixtureB = fixtureB;
        cp->normal = worldManifold.normal;
        cp->position = worldManifold.points[i];
        cp->state = state2[i];
        cp->normalImpulse = manifold->points[i].normalImpulse;
        cp->tangentImpulse = manifold->points[i].tangentImpulse;
        ++m_contactPointCount;
    }
}

void Test::DrawTextLine(const char* format, ...) {
    char text[128];  // as much as DrawString shows
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // Passed through "%s" because the text is already formatted; a percent sign in it would
    // otherwise be read as a conversion.
    m_debugDraw.DrawString(kTextX, m_textLine, "%s", text);
    m_textLine += kLineSpacing;
}

void Test::Step(Settings* settings) {
    // A rate that is not a number fails the comparison and steps by 0 as well.
    float timeStep = settings->hz > 0.0f ? 1.0f / settings->hz : 0.0f;

    if (settings->pause) {
        // A single step keeps the normal time step and uses up the request, so the next paused
        // call is back at 0.
        if (settings->singleStep) {
            settings->singleStep = 0;
        } else {
            timeStep = 0.0f;
        }
        DrawTextLine("****PAUSED****");
    }

    // Each setting has to be 0 or 1, as it multiplies a bit; a larger value would turn on a
    // different flag.
    const uint32 flags = settings->drawShapes * b2Draw::e_shapeBit +
                         settings->drawAABBs * b2Draw::e_aabbBit +
                         settings->drawCentersOfMass * b2Draw::e_centerOfMassBit;
    m_debugDraw.SetFlags(flags);

    m_world->SetAllowSleeping(settings->enableSleep > 0);
    m_world->SetWarmStarting(settings->enableWarmStarting > 0);
    m_world->SetContinuousPhysics(settings->enableContinuous > 0);
    m_world->SetSubStepping(settings->enableSubStepping > 0);

    m_contactPointCount = 0;
    // Called even with a time step of 0: collision still runs then, so contact points of awake
    // bodies are shown while paused.
    m_world->Step(timeStep, settings->velocityIterations, settings->positionIterations);
    m_world->DebugDraw();

    // Maxima and totals count the steps that were taken: a call with a time step of 0 solves
    // nothing and leaves parts of the world's profile from the last step that did.
    if (timeStep > 0.0f) {
        ++m_stepCount;
        const b2Profile& profile = m_world->GetProfile();
        for (const ProfileLine& line : kProfileLines) {
            m_maxProfile.*line.timing = b2Max(m_maxProfile.*line.timing, profile.*line.timing);
            m_totalProfile.*line.timing += profile.*line.timing;
        }
    }

    if (settings->drawStats) {
        DrawStatistics();
    }

    if (settings->drawProfile) {
        DrawProfile();
    }

    DrawOverlays(*settings);
}

void Test::DrawStatistics() {
    DrawTextLine("bodies/contacts/joints = %d/%d/%d", m_world->GetBodyCount(),
                 m_world->GetContactCount(), m_world->GetJointCount());
    DrawTextLine("proxies/height/balance/quality = %d/%d/%d/%g", m_world->GetProxyCount(),
                 m_world->GetTreeHeight(), m_world->GetTreeBalance(),
                 static_cast<double>(m_world->GetTreeQuality()));
}

void Test::DrawProfile() {
    const b2Profile& profile = m_world->GetProfile();
    // Before the first counted step the average is shown as 0 instead of dividing by 0.
    const float scale = m_stepCount > 0 ? 1.0f / m_stepCount : 0.0f;
    for (const ProfileLine& line : kProfileLines) {
        const float average = scale * (m_totalProfile.*line.timing);
        DrawTextLine(line.format, static_cast<double>(profile.*line.timing),
                     static_cast<double>(average), static_cast<double>(m_maxProfile.*line.timing));
    }
}

void Test::DrawOverlays(const Settings& settings) {
    if (m_mouseJoint) {
        const b2Vec2 p1 = m_mouseJoint->GetAnchorB();
        const b2Vec2 p2 = m_mouseJoint->GetTarget();
        m_debugDraw.DrawPoint(p1, 4.0f, kDragPointColor);
        m_debugDraw.DrawPoint(p2, 4.0f, kDragPointColor);
        m_debugDraw.DrawSegment(p1, p2, kDragLineColor);
    }

    if (m_bombSpawning) {
        m_debugDraw.DrawPoint(m_bombSpawnPoint, 4.0f, kBombAimColor);
        m_debugDraw.DrawSegment(m_mouseWorldPoint, m_bombSpawnPoint, kDragLineColor);
    }

    if (!settings.drawContactPoints) {
        return;
    }
    constexpr float kNormalLength = 0.3f;
    constexpr float kImpulseScale = 0.1f;
    for (int32 i = 0; i < m_contactPointCount; ++i) {
        const ContactPoint& point = m_contactPoints[i];
        if (point.state == b2_addState) {
            m_debugDraw.DrawPoint(point.position, 10.0f, kAddedPointColor);
        } else if (point.state == b2_persistState) {
            m_debugDraw.DrawPoint(point.position, 5.0f, kPersistedPointColor);
        }

        // Normals take precedence: normal impulses are drawn only while normals are off, as both
        // lines start at the same point in the same direction.
        if (settings.drawContactNormals == 1) {
            m_debugDraw.DrawSegment(point.position, point.position + kNormalLength * point.normal,
                                    kNormalColor);
        } else if (settings.drawContactImpulses == 1) {
            m_debugDraw.DrawSegment(
                point.position, point.position + kImpulseScale * point.normalImpulse * point.normal,
                kImpulseColor);
        }

        if (settings.drawFrictionImpulses == 1) {
            // The normal turned clockwise, (0, 1) to (1, 0), which is the direction the solver's
            // tangent impulse refers to.
            const b2Vec2 tangent = b2Cross(point.normal, 1.0f);
            m_debugDraw.DrawSegment(point.position,
                                    point.position + kImpulseScale * point.tangentImpulse * tangent,
                                    kImpulseColor);
        }
    }
}

void Test::DrawTitle(const char* title) {
    m_debugDraw.DrawString(kTextX, 25, "%s", title);
    m_textLine = 50;
}

void Test::ShiftOrigin(const b2Vec2& newOrigin) { m_world->ShiftOrigin(newOrigin); }

void Test::MouseDown(const b2Vec2& p) {
    m_mouseWorldPoint = p;
    if (m_mouseJoint != nullptr) {
        return;
    }

    b2AABB aabb;
    const b2Vec2 d(kPickHalfExtent, kPickHalfExtent);
    aabb.lowerBound = p - d;
    aabb.upperBound = p + d;

    QueryCallback callback(p);
    m_world->QueryAABB(&callback, aabb);
    if (callback.m_fixture == nullptr) {
        return;
    }

    b2Body* body = callback.m_fixture->GetBody();
    b2MouseJointDef jointDef;
    jointDef.bodyA = m_groundBody;
    jointDef.bodyB = body;
    // The joint takes its anchor on the body from this first target, so the body is held at the
    // point that was clicked.
    jointDef.target = p;
    jointDef.maxForce = kDragForcePerKilogram * body->GetMass();
    // The library's defaults are a spring of stiffness 0; the drag wants 5 Hz at damping 0.7.
    b2LinearStiffness(jointDef.stiffness, jointDef.damping, 5.0f, 0.7f, jointDef.bodyA,
                      jointDef.bodyB);
    m_mouseJoint = static_cast<b2MouseJoint*>(m_world->CreateJoint(&jointDef));
    // A sleeping body is not simulated and would ignore the joint.
    body->SetAwake(true);
}

void Test::MouseMove(const b2Vec2& p) {
    m_mouseWorldPoint = p;
    if (m_mouseJoint) {
        m_mouseJoint->SetTarget(p);
    }
}

void Test::MouseUp(const b2Vec2& p) {
    if (m_mouseJoint) {
        m_world->DestroyJoint(m_mouseJoint);
        // DestroyJoint does not notify the destruction listener, so the pointer has to be cleared
        // here.
        m_mouseJoint = nullptr;
    }
    if (m_bombSpawning) {
        CompleteBombSpawn(p);
    }
}

void Test::ShiftMouseDown(const b2Vec2& p) {
    m_mouseWorldPoint = p;
    if (m_mouseJoint != nullptr) {
        return;
    }
    SpawnBomb(p);
}

void Test::SpawnBomb(const b2Vec2& p) {
    m_bombSpawnPoint = p;
    m_bombSpawning = true;
}

void Test::CompleteBombSpawn(const b2Vec2& p) {
    if (!m_bombSpawning) {
        return;
    }
    // Works like a sling: dragging from (0, 10) to (-1, 9) launches along (1, 1), faster the
    // longer the drag.
    const b2Vec2 velocity = kAimedBombSpeedPerMetre * (m_bombSpawnPoint - p);
    LaunchBomb(m_bombSpawnPoint, velocity);
    m_bombSpawning = false;
}

void Test::LaunchBomb() {
    const b2Vec2 position(RandomFloat(-15.0f, 15.0f), 30.0f);
    // Aims at the origin: from (10, 30) the velocity is (-50, -150), which without gravity gets
    // there in 0.2 s.
    const b2Vec2 velocity = -5.0f * position;
    LaunchBomb(position, velocity);
}

void Test::LaunchBomb(const b2Vec2& position, const b2Vec2& velocity) {
    if (m_bomb) {
        // At most one bomb exists at a time; the old one goes before the new one is made.
        m_world->DestroyBody(m_bomb);
        m_bomb = nullptr;
    }

    b2BodyDef bodyDef;
    bodyDef.type = b2_dynamicBody;
    bodyDef.position = position;
    // At 150 m/s and 60 steps a second it moves 2.5 m a step, so it needs continuous collision
    // against dynamic bodies too.
    bodyDef.bullet = true;
    m_bomb = m_world->CreateBody(&bodyDef);
    m_bomb->SetLinearVelocity(velocity);

    b2CircleShape circle;
    circle.m_radius = 0.3f;

    b2FixtureDef fixtureDef;
    fixtureDef.shape = &circle;
    fixtureDef.density = 20.0f;
    fixtureDef.restitution = 0.0f;
    m_bomb->CreateFixture(&fixtureDef);
}
