// Helpers for tests of the Kestover demo: a fresh demo driven frame by frame as the shell would,
// a count of the particles it spawned by kind, the invariants its contact sets and particles
// keep, and hand-made contacts for the material and generation rules.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "demo/kestover.h"
#include "shell/settings.h"
#include "shell/shell.h"

namespace testing_support {

// StartShellForTest with the registry's Kestover demo as the first test, which need not be the
// registry's first; throws when the registry has no such demo.
tarvik_Kestover& StartShellOnDemo(const char* geometry = nullptr,
                                  FramePacing pacing = FramePacing::Manual);

// Sets g_followCar for a test and gives the program's value back afterwards: the flag is a
// global that outlives every demo.
class FollowCarGuard {
public:
    explicit FollowCarGuard(bool follow) : m_saved(g_followCar) { g_followCar = follow; }
    ~FollowCarGuard() { g_followCar = m_saved; }
    FollowCarGuard(const FollowCarGuard&) = delete;
    FollowCarGuard& operator=(const FollowCarGuard&) = delete;

private:
    bool m_saved;
};

// A fresh demo stepped as the shell steps it: the demo's Step, then the title. The demo draws,
// so the constructor makes sure a window with a current OpenGL context exists; frames draw into
// whatever window is current.
class DemoRun {
public:
    DemoRun();

    tarvik_Kestover& demo() { return *m_demo; }
    Settings& settings() { return m_settings; }

    // Presses (or releases) each character through the demo's key handlers, in order.
    void Press(const std::string& keys);
    void Release(const std::string& keys);
    // One frame; afterwards the spawn counts include the particles it spawned. Spawns made
    // outside frames are not counted.
    void Frame();
    void Frames(int count);

    int frame() const { return m_frame; }
    // Particles spawned so far, of one kind and of all kinds.
    long spawned(_particleType type) const { return m_spawnedByKind[type]; }
    long spawned() const { return m_spawned; }
    // The records the last frame spawned, in spawn order.
    const std::vector<simpleParticle*>& spawnedLastFrame() const { return m_spawnedLastFrame; }

private:
    struct PoolState {
        size_t size;  // records in the pool
        int next;     // m_nextParticleIndex
    };
    void CountSpawns(PoolState before);

    std::unique_ptr<tarvik_Kestover> m_demo;
    Settings m_settings;
    int m_frame = 0;
    long m_spawned = 0;
    std::array<long, std::size(kParticleKinds)> m_spawnedByKind{};
    std::vector<simpleParticle*> m_spawnedLastFrame;
};

// Every pointer in a contact set is a live, touching contact of that set's material pair, and
// every live touching contact of a pair is in its set.
testing::AssertionResult ContactSetsMatchWorld(tarvik_Kestover& demo);
// No contact, touching or not, joins a particle to the car or to another particle.
testing::AssertionResult NoParticleMeetsCarOrParticle(tarvik_Kestover& demo);
// Each record of the pool is in exactly one of the kind sets, and the sets hold nothing else.
testing::AssertionResult EachRecordInOneKindSet(tarvik_Kestover& demo);

// The kind set a record is in; fails the calling test when it is in none or several.
_particleType KindOf(tarvik_Kestover& demo, simpleParticle* particle);

// A contact between two fixtures made by hand rather than by the world, in the order given,
// whose manifold places its points at the given world points (none: a contact without points),
// with fixture A's local +y as the normal. The world never sees it.
class ProbeContact : public b2Contact {
public:
    ProbeContact(b2Fixture* fixtureA, b2Fixture* fixtureB,
                 const std::vector<b2Vec2>& worldPoints = {});
    void Evaluate(b2Manifold*, const b2Transform&, const b2Transform&) override {}
};

// The world point of a contact's first manifold point, as the world reports it.
b2Vec2 FirstWorldPoint(b2Contact* contact);

}  // namespace testing_support
