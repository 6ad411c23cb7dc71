// Test: the base class of every test the shell runs. It owns the physics world, is that world's
// contact listener, steps it from the user's Settings, records contact points, writes the text
// overlays and implements mouse picking and bombs.
#pragma once

#include <box2d/box2d.h>

#include "render/debug_draw.h"
#include "shell/settings.h"

class Test;

// A uniformly spaced random float in [lo, hi] from the shared random sequence (harness/random.h).
float RandomFloat(float lo, float hi);

constexpr int32 k_maxContactPoints = 2048;
// A slung bomb's speed, m/s, per metre of the drag; the keys table gives the user this value.
constexpr float kAimedBombSpeedPerMetre = 30.0f;

// One point of a touching contact, as the world reported it to PreSolve during the last step.
struct ContactPoint {
    b2Fixture* fixtureA;
    b2Fixture* fixtureB;
    b2Vec2 normal;        // the contact's world normal
    b2Vec2 position;      // world position of this point
    b2PointState state;   // b2_addState for a new point, b2_persistState for a lasting one
    float normalImpulse;  // as held in the manifold when PreSolve ran
    float tangentImpulse;
};

// Keeps the test's mouse joint from dangling when the world destroys it with its body.
class DestructionListener : public b2DestructionListener {
public:
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

    Test* m_test = nullptr;  // the test that contains this listener
};

// Finds the first fixture of a dynamic body that contains a point.
class QueryCallback : public b2QueryCallback {
public:
    explicit QueryCallback(const b2Vec2& point);
    bool ReportFixture(b2Fixture* fixture) override;

    b2Vec2 m_point;        // the world point to pick
    b2Fixture* m_fixture;  // the fixture found, or null
};

class Test : public b2ContactListener {
public:
    Test();
    ~Test() override;
    Test(const Test&) = delete;
    Test& operator=(const Test&) = delete;

    // Contact listener, called by the world during its step; a test keeps its own records here.
    void BeginContact(b2Contact*) override {}  // two fixtures begin to touch
    void EndContact(b2Contact*) override {}    // two fixtures stop touching
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;  // records points
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}  // impulses after solving

    virtual void Step(Settings* settings);     // once a frame: steps the world, draws the overlays
    virtual void Keyboard(unsigned char) {}    // a key the shell did not take was pressed
    virtual void KeyboardUp(unsigned char) {}  // any key was released
    virtual void MouseDown(const b2Vec2& p);   // left press without Shift: picks a body at p
    virtual void MouseUp(const b2Vec2& p);     // left release: drops the body, or fires the aim
    virtual void JointDestroyed(b2Joint*) {}   // the world destroyed a joint with its body
    // For the panel's tooltips of the world's own drawing ("Shapes", "Joints", "AABBs", "Center
    // of Masses"): what they do in this test, when it draws its bodies itself; null says nothing.
    virtual const char* WorldDrawingNote() const { return nullptr; }

    void DrawTitle(const char* title);          // after Step: the test's name on the top line
    void ShiftOrigin(const b2Vec2& newOrigin);  // moves the world's origin to newOrigin
    void ShiftMouseDown(const b2Vec2& p);       // left press with Shift: starts aiming a bomb
    void MouseMove(const b2Vec2& p);            // pointer moved with a button held
    void SpawnBomb(const b2Vec2& p);            // only starts aiming: the bomb flies on MouseUp
    void CompleteBombSpawn(const b2Vec2& p);    // launches the aimed bomb away from p
    void LaunchBomb();                          // drops a bomb from a random point above
    void LaunchBomb(const b2Vec2& position, const b2Vec2& velocity);  // replaces the one bomb

    // The members are public so that the shell's tools and the tests can inspect a running test.
    b2Body* m_groundBody;  // static, no fixtures; body A of the mouse joint
    ContactPoint m_contactPoints[k_maxContactPoints];  // recorded by PreSolve in the last step
    int32 m_contactPointCount;                         // valid records at the front
    DestructionListener m_destructionListener;         // registered with the world
    DebugDraw m_debugDraw;                             // draws the world, the text and the overlays
    int32 m_textLine;                                  // window y of the next line of text
    b2World* m_world;                                  // owned
    b2Body* m_bomb;                                    // the one bomb, or null
    b2MouseJoint* m_mouseJoint;                        // the drag in progress, or null
    b2Vec2 m_bombSpawnPoint;                           // where the aimed bomb starts
    bool m_bombSpawning;                               // a shift-drag aim is in progress
    b2Vec2 m_mouseWorldPoint;                          // last point given to the mouse handlers
    int32 m_stepCount;                                 // steps with a positive time step
    b2Profile m_maxProfile;                            // largest value of each timing
    b2Profile m_totalProfile;                          // running sum of each timing

protected:
    // One line of screen text at the left edge, at m_textLine, which then moves a line down.
    void DrawTextLine(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    void DrawStatistics();
    void DrawProfile();
    void DrawOverlays(const Settings& settings);
};
