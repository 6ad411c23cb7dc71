// tarvik_Kestover: a car with a steel chassis and two rubber wheels drives over a track of
// concrete and dirt. Wherever a car part slides fast enough over the ground, the demo throws a
// particle (a tiny simulated circle) whose kind follows from the two materials: sparks for steel
// on concrete, smoke for rubber on concrete, dirt for steel or rubber on dirt.
//
//   kestover.cpp            materials, contact bookkeeping, keys, the frame and its drawing
//   kestover_particles.cpp  the particle pool, the kinds, ageing, generation from contacts
//   kestover_scene.cpp      the track and the car as data, and the set-up that finds the car
#pragma once

#include <box2d/box2d.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

#include "harness/test.h"

struct simpleParticle {
    b2Body* body;   // dynamic circle owned by the world
    float life;     // remaining life and drawing alpha; drawn only while above 0
    int slot = -1;  // its index in the pool once it is in it
};

enum _particleType {
    PT_SMOKE = 0,  // rubber sliding on concrete
    PT_SPARK = 1,  // steel sliding on concrete
    PT_DIRT = 2,   // steel or rubber sliding on dirt
};

extern b2Color carColor;
extern b2Color wheelColor;
extern b2Color concreteColor;
extern b2Color dirtColor;
extern b2Color sparkColor;

// While set, every step centres the view on the chassis. Survives restarts.
extern bool g_followCar;

// Remembers the static fixture nearest the start of a ray; everything else is passed over.
class FirstHitGroundRayCastCallback : public b2RayCastCallback {
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override;

    b2Vec2 m_hitPoint;                  // the last accepted hit; set once m_hitFixture is
    b2Fixture* m_hitFixture = nullptr;  // null while nothing was hit
};

class tarvik_Kestover : public Test {
public:
    // The touching contacts of one material pair, each once, in the order they began. A pass
    // over a set spawns particles in its order, on which the simulation depends: the world
    // reports contacts in an order that every construction repeats, where an order by address
    // may differ from one construction to the next.
    class ContactSet {
    public:
        using const_iterator = std::vector<b2Contact*>::const_iterator;
        using iterator = const_iterator;

        ContactSet() = default;
        ContactSet(std::initializer_list<b2Contact*> contacts) {
            for (b2Contact* contact : contacts) {
                insert(contact);
            }
        }
        void insert(b2Contact* contact) {
            if (count(contact) == 0) {
                m_contacts.push_back(contact);
            }
        }
        void erase(b2Contact* contact) {
            m_contacts.erase(std::remove(m_contacts.begin(), m_contacts.end(), contact),
                             m_contacts.end());
        }
        size_t count(b2Contact* contact) const {
            return static_cast<size_t>(std::count(m_contacts.begin(), m_contacts.end(), contact));
        }
        size_t size() const { return m_contacts.size(); }
        bool empty() const { return m_contacts.empty(); }
        const_iterator begin() const { return m_contacts.begin(); }
        const_iterator end() const { return m_contacts.end(); }
        bool operator==(const ContactSet& other) const { return m_contacts == other.m_contacts; }

    private:
        std::vector<b2Contact*> m_contacts;
    };
    // The kind sets order their records by their slot in the pool, not by address: the heap
    // lays them out differently from run to run, and the order they are drawn in decides the
    // pixels where particles overlap.
    struct PoolOrder {
        bool operator()(const simpleParticle* a, const simpleParticle* b) const {
            return a->slot < b->slot;
        }
    };
    using ParticleSet = std::set<simpleParticle*, PoolOrder>;

    // One material pair: which contacts are of it, the set that keeps them while they touch, and
    // the kind of particle sliding throws.
    struct MaterialPair {
        const char* name;
        bool (tarvik_Kestover::*matches)(b2Contact* contact);
        ContactSet tarvik_Kestover::*contacts;
        _particleType particles;
    };
    // The four pairs, in the order the contact callbacks and the generation evaluate them.
    static const MaterialPair kMaterialPairs[4];

    // Capacity of the particle pool; records are reused oldest first once it is full.
    static constexpr int kMaxParticles = 100;
    // Drive-key bits of m_controlState.
    static constexpr int kDriveLeft = 1;
    static constexpr int kDriveRight = 2;
    static constexpr int kBrake = 4;

    tarvik_Kestover();  // builds the scene and finds the car in it
    ~tarvik_Kestover() override = default;

    static constexpr char kName[] = "Kestover";  // the demo's name in the registry
    static Test* Create();                       // the registry's creation function

    void BeginContact(b2Contact* contact) override;  // files a touching contact in its pair's set
    void EndContact(b2Contact* contact) override;    // takes it out of its pair's set
    void Step(Settings* settings) override;          // drives, makes particles, steps and draws
    void Keyboard(unsigned char key) override;       // drive keys down, '4' and 'f' toggles
    void KeyboardUp(unsigned char key) override;     // drive keys up
    const char* WorldDrawingNote() const override;   // the world's drawing is detached

    // Materials, from the fixture's body, mass and friction, and the four pairs of them.
    bool fixtureIsSteel(b2Fixture* fixture);            // the chassis
    bool fixtureIsConcrete(b2Fixture* fixture);         // static, friction above 0.5
    bool fixtureIsDirt(b2Fixture* fixture);             // static, friction below 0.5
    bool fixtureIsRubber(b2Fixture* fixture);           // another dynamic fixture on a heavy body
    bool contactIsSteelVsConcrete(b2Contact* contact);  // either order of the fixtures
    bool contactIsSteelVsDirt(b2Contact* contact);
    bool contactIsRubberVsConcrete(b2Contact* contact);
    bool contactIsRubberVsDirt(b2Contact* contact);

    std::unique_ptr<simpleParticle> createParticle();  // a new record: its circle body, life 1
    // Takes the next record of the pool (the oldest once it is full) and launches it as `type`.
    void spawnParticle(_particleType type, b2Vec2 position, b2Vec2 velocityA, b2Vec2 velocityB,
                       float strength);
    void decreaseParticleLife(ParticleSet* particles, float amount);  // takes `amount` off each
    void drawParticles(ParticleSet* particles, b2Color color);        // live ones, faded by life
    // Once per process, before the first particles: one invisible point drawn as they are, at a
    // point in the view, so that the renderer's first build of that state costs no later frame.
    void warmParticleDrawing();
    // The world rectangle the current orthographic projection shows; false when the projection
    // is degenerate and nothing can be said about what is visible.
    static bool visibleArea(b2AABB* area);
    float heightOfGroundAt(float x);  // the track's surface at x; -1000 over no ground
    // Spawns a particle of `type` at each contact of the set that slides fast enough.
    void checkParticleGeneratingContacts(ContactSet* contacts, _particleType type);
    // Step's work before the world step: the motors from the drive command, then, unless paused,
    // ageing and generation of particles. Apart so that tools can time it without the world step.
    void driveMotors();
    void ageAndSpawnParticles();

    // Public so that tests and the shell's tools can inspect a running demo.
    b2Body* m_carBody;                         // the chassis
    b2Fixture* m_carFixture;                   // the chassis fixture, the only steel
    b2WheelJoint* m_frontWheelJoint;           // larger x at set-up; driven only with 4wd
    b2WheelJoint* m_rearWheelJoint;            // smaller x; driven whenever a drive key is held
    std::vector<b2Fixture*> m_wheelFixtures;   // front wheel's first
    std::vector<b2Fixture*> m_groundFixtures;  // every fixture of every static body
    int m_controlState;                        // drive keys held: kDriveLeft, kDriveRight, kBrake
    int m_fourWheelDrive;                      // 0 off, 1 on
    ContactSet m_steelConcreteContacts;        // touching contacts, one set per material pair
    ContactSet m_rubberConcreteContacts;
    ContactSet m_steelDirtContacts;
    ContactSet m_rubberDirtContacts;
    std::vector<std::unique_ptr<simpleParticle>> m_particlePool;  // creation order, at most 100
    int m_nextParticleIndex;                                      // next record to hand out
    ParticleSet m_smokeParticles;  // records by the kind of their last spawn
    ParticleSet m_sparkParticles;
    ParticleSet m_dirtParticles;

private:
    void buildScene();  // turns the scene's tables into the world
    void findCar();     // the chassis, wheels, joints and ground among the world's bodies
    // The frame's phases after the particles': Step calls them in this order.
    void followCar(Settings* settings);  // the view on the chassis, while g_followCar is set
    void stepWorld(Settings* settings);  // the harness's step with the world's drawing detached
    void drawGround();                   // the ground fixtures in view, by material
    void drawCar();                      // wheels, then the chassis
    void drawParticleKinds();            // every kind, dirt over sparks over smoke
    void drawHelp();                     // the keys and the state of the drive
    void drawFixture(b2Fixture* fixture, const b2Color& color);  // as the world would draw it
};

// One particle kind: everything the demo does differently for it, in one row. Ageing, spawning,
// drawing and the tools loop over the rows; the material pairs (tarvik_Kestover::kMaterialPairs)
// name the kind each pair's sliding throws.
struct ParticleKind {
    _particleType type;
    const char* name;  // one word, as the trace tool's columns
    tarvik_Kestover::ParticleSet tarvik_Kestover::*particles;  // the records last spawned so
    const b2Color* color;                                      // one of the colour globals
    float lifePerStep;                                         // life lost per unpaused step
    // Launch: v = inheritedVelocity x the contact surface's velocity, then a random number in
    // [-randomSpread, randomSpread] added to x, then to y. Sparks inherit nothing.
    float inheritedVelocity;
    float randomSpread;
    float gravityScale;
    float linearDamping;
    float restitution;
    float friction;
};

// The kinds in the order of _particleType, which is also the drawing order: dirt over sparks
// over smoke.
inline constexpr ParticleKind kParticleKinds[] = {
    {PT_SMOKE, "smoke", &tarvik_Kestover::m_smokeParticles, &wheelColor, 0.01f, 0.1f, 2.0f, 0.0f,
     4.0f, 0.1f, 2.0f},
    {PT_SPARK, "spark", &tarvik_Kestover::m_sparkParticles, &sparkColor, 0.015f, 0.0f, 3.0f, 0.5f,
     1.0f, 0.8f, 2.0f},
    {PT_DIRT, "dirt", &tarvik_Kestover::m_dirtParticles, &dirtColor, 0.005f, 0.3f, 2.0f, 1.0f, 0.1f,
     0.2f, 2.0f},
};
