/*
 * Drives a demo frame by frame without the shell and checks what its world, particle pool and sets
 * hold. DemoRun owns its demo and settings: each frame notes the pool's state, steps the demo,
 * draws the title, then replays the pool's growth from the noted state to find the new records and
 * their kinds. The kind lookup itself leans on the check that the kind sets partition the pool.
 * The contact and pool checks leave the demo as it is and report the first breach they meet.
 * ProbeContact builds manifolds straight from world points, and FirstWorldPoint reads one back
 * through Box2D's own conversion.
 */
#include "support/demo_run.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "support/gl_window.h"
#include "tools/demo_shell.h"

namespace testing_support {

// The first test is chosen before the shell starts, so a registry without the demo throws before
// any window opens. The caller gets a reference to the demo the shell is running, not one of its
// own.
tarvik_Kestover& StartShellOnDemo(const char* geometry, FramePacing pacing) {
    if (!ChooseFirstTest(tarvik_Kestover::kName)) {
        throw std::runtime_error("the registry has no Kestover demo");
    }
    StartShellForTest(geometry, pacing);
    tarvik_Kestover* demo = CurrentDemo();
    if (demo == nullptr) {
        throw std::runtime_error("the test named Kestover is not the demo");
    }
    return *demo;
}

namespace {

constexpr int kPoolSize = tarvik_Kestover::kMaxParticles;

// Matches by fixture address: the car's own fixture or one of its wheels.
bool IsCarFixture(tarvik_Kestover& demo, const b2Fixture* fixture) {
    return fixture == demo.m_carFixture ||
           std::find(demo.m_wheelFixtures.begin(), demo.m_wheelFixtures.end(), fixture) !=
               demo.m_wheelFixtures.end();
}

}  // namespace

// The demo is built in the initialiser list, before the window below exists on the first run, so
// its constructor must not need an OpenGL context.
DemoRun::DemoRun() : m_demo(std::make_unique<tarvik_Kestover>()) {
    // A small window of its own supplies the context when the test has none; a window the test
    // made stays the current one.
    const int current = glutGet(GLUT_INIT_STATE) ? glutGetWindow() : 0;
    // Made by the first DemoRun and shared by later ones until the process ends. Creating a window
    // makes it the current one, which is why the test's window was noted beforehand and is set
    // again below. GLUT may not be asked for its window before it is initialised, hence the check
    // of its state.
    static GlWindow window(64, 64, b2Vec2(-60.0f, -10.0f), b2Vec2(130.0f, 30.0f));
    if (current != 0) {
        glutSetWindow(current);
    }
}

void DemoRun::Press(const std::string& keys) {
    for (char key : keys) {
        // The cast keeps characters above 127 from reaching the handler as negative codes.
        m_demo->Keyboard(static_cast<unsigned char>(key));
    }
}

void DemoRun::Release(const std::string& keys) {
    for (char key : keys) {
        m_demo->KeyboardUp(static_cast<unsigned char>(key));
    }
}

void DemoRun::Frame() {
    // Must be taken before Step, which moves both values; CountSpawns has nothing else to tell new
    // records from old ones.
    const PoolState before{m_demo->m_particlePool.size(), m_demo->m_nextParticleIndex};
    m_demo->Step(&m_settings);
    m_demo->DrawTitle("Kestover");
    ++m_frame;
    CountSpawns(before);
}

void DemoRun::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        Frame();
    }
}

// Replays the pool's hand-out rule from the state before the frame until it reaches the state
// after it: the number of hand-outs is the number of spawns (one frame spawns far fewer than a
// pool's worth), the records passed over are the ones spawned, and each one's kind set says what
// it was spawned as.
void DemoRun::CountSpawns(PoolState state) {
    // Two phases: while the pool is short of kPoolSize each spawn appends a record, afterwards
    // each reuses the record at the next index. With a pool of P, going from size P-2, next P-2 to
    // size P, next 1 gives records P-2, P-1 and 0: three spawns. Filling the last place leaves
    // next at P, not 0, and the modulo maps it to the first record.
    const PoolState after{m_demo->m_particlePool.size(), m_demo->m_nextParticleIndex};
    std::vector<simpleParticle*>& spawned = m_spawnedLastFrame;
    spawned.clear();
    while (state.size != after.size || state.next != after.next) {
        // Ends a replay that would otherwise circle for ever when the after state can't be
        // reached. The assertion returns from this function only, before the totals are touched.
        ASSERT_LT(spawned.size(), static_cast<size_t>(kPoolSize)) << "pool index and size disagree";
        if (state.size < static_cast<size_t>(kPoolSize)) {
            spawned.push_back(m_demo->m_particlePool[state.size].get());
            ++state.size;
            ++state.next;
        } else {
            spawned.push_back(m_demo->m_particlePool[state.next % kPoolSize].get());
            state.next = (state.next + 1) % kPoolSize;
        }
    }
    for (simpleParticle* particle : spawned) {
        // The kind's enum value is the array index, so the values must stay below the number of
        // entries in kParticleKinds.
        ++m_spawnedByKind[KindOf(*m_demo, particle)];
    }
    m_spawned += static_cast<long>(spawned.size());
}

testing::AssertionResult ContactSetsMatchWorld(tarvik_Kestover& demo) {
    // The world's contacts, touching or not, gathered first so that the sets can be checked by
    // address alone.
    std::set<b2Contact*> live;
    for (b2Contact* contact = demo.m_world->GetContactList(); contact;
         contact = contact->GetNext()) {
        live.insert(contact);
    }
    for (const tarvik_Kestover::MaterialPair& pair : tarvik_Kestover::kMaterialPairs) {
        // The table holds pointers to members, so the same loops serve each pair's set and its
        // matching function.
        for (b2Contact* contact : demo.*pair.contacts) {
            // This test has to come first: a contact the world has destroyed leaves a dangling
            // pointer in the set, and the calls below would read through it.
            if (live.count(contact) == 0) {
                return testing::AssertionFailure()
                       << pair.name << " set holds a contact the world no longer has";
            }
            if (!contact->IsTouching()) {
                return testing::AssertionFailure()
                       << pair.name << " set holds a contact that is not touching";
            }
            if (!(demo.*pair.matches)(contact)) {
                return testing::AssertionFailure()
                       << pair.name << " set holds a contact of another material pair";
            }
        }
        // The opposite direction: the loop above can't notice a contact that was never added.
        // Contacts that don't touch are passed over, since Box2D keeps a contact as soon as the
        // bounding boxes overlap.
        for (b2Contact* contact : live) {
            if (contact->IsTouching() && (demo.*pair.matches)(contact) &&
                (demo.*pair.contacts).count(contact) == 0) {
                return testing::AssertionFailure()
                       << "a touching " << pair.name << " contact is missing from its set";
            }
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult NoParticleMeetsCarOrParticle(tarvik_Kestover& demo) {
    // Particles are recognised by body, because a contact leads to fixtures and their bodies and
    // not to pool records.
    std::set<const b2Body*> particles;
    for (const auto& record : demo.m_particlePool) {
        particles.insert(record->body);
    }
    for (b2Contact* contact = demo.m_world->GetContactList(); contact;
         contact = contact->GetNext()) {
        b2Fixture* a = contact->GetFixtureA();
        b2Fixture* b = contact->GetFixtureB();
        const bool particleA = particles.count(a->GetBody()) != 0;
        const bool particleB = particles.count(b->GetBody()) != 0;
        if (particleA && particleB) {
            return testing::AssertionFailure() << "two particles share a contact";
        }
        // Either fixture may be the particle, so both orders are tried. Contacts between a
        // particle and anything else, such as the ground, pass.
        if ((particleA && IsCarFixture(demo, b)) || (particleB && IsCarFixture(demo, a))) {
            return testing::AssertionFailure() << "a particle shares a contact with the car";
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult EachRecordInOneKindSet(tarvik_Kestover& demo) {
    for (const auto& record : demo.m_particlePool) {
        simpleParticle* particle = record.get();
        // Counts the sets holding this record: 0 means it was lost, 2 or more that it was left
        // behind in an old set.
        size_t sets = 0;
        for (const ParticleKind& kind : kParticleKinds) {
            sets += (demo.*kind.particles).count(particle);
        }
        if (sets != 1) {
            return testing::AssertionFailure() << "a record is in " << sets << " kind sets";
        }
    }
    // With each pool record known to be in exactly one set, the sizes add up to the pool's size
    // unless a set holds a stranger: 3 records but 4 members means one pointer is not from the
    // pool.
    size_t members = 0;
    for (const ParticleKind& kind : kParticleKinds) {
        members += (demo.*kind.particles).size();
    }
    if (members != demo.m_particlePool.size()) {
        return testing::AssertionFailure() << "the kind sets hold " << members << " records, the "
                                           << "pool " << demo.m_particlePool.size();
    }
    return testing::AssertionSuccess();
}

_particleType KindOf(tarvik_Kestover& demo, simpleParticle* particle) {
    // Checks the entire pool, not just this record, and doesn't stop the function when it fails.
    EXPECT_TRUE(EachRecordInOneKindSet(demo));
    for (const ParticleKind& kind : kParticleKinds) {
        if ((demo.*kind.particles).count(particle) != 0) {
            return kind.type;
        }
    }
    // Only a value to return when no set holds the record.
    return PT_SMOKE;
}

// A face manifold on A's plane through the first point. The world point of each manifold point
// lies halfway between its clip point pushed out to A's surface and pulled back by B's radius, so
// the clip points sit off the wanted points by the radii's difference and the height above the
// plane.
ProbeContact::ProbeContact(b2Fixture* fixtureA, b2Fixture* fixtureB,
                           const std::vector<b2Vec2>& worldPoints)
    : b2Contact(fixtureA, 0, fixtureB, 0) {
    const b2Body* bodyA = fixtureA->GetBody();
    const b2Body* bodyB = fixtureB->GetBody();
    // Only the rotation is applied, since a direction doesn't move with the body.
    const b2Vec2 normal = b2Mul(bodyA->GetTransform().q, b2Vec2(0.0f, 1.0f));
    // With radii 0.01 for A and 0.4 for B and a point 0.2 above the plane, the clip point is put
    // 0.59 along the normal. Box2D then takes the middle of -0.19 (on A's side) and +0.19 (on B's
    // side), which is the wanted point.
    const float radii = fixtureB->GetShape()->m_radius - fixtureA->GetShape()->m_radius;
    m_manifold.type = b2Manifold::e_faceA;
    m_manifold.localNormal.Set(0.0f, 1.0f);
    m_manifold.localPoint =
        worldPoints.empty() ? b2Vec2(0.0f, 0.0f) : bodyA->GetLocalPoint(worldPoints[0]);
    // A Box2D manifold has room for two points, so callers may pass at most two.
    m_manifold.pointCount = static_cast<int32>(worldPoints.size());
    for (size_t i = 0; i < worldPoints.size(); ++i) {
        const float height = b2Dot(worldPoints[i] - worldPoints[0], normal);
        // Clears the impulses and the id, which would otherwise be left unset.
        m_manifold.points[i] = b2ManifoldPoint();
        m_manifold.points[i].localPoint =
            bodyB->GetLocalPoint(worldPoints[i] + (radii + height) * normal);
    }
}

// Box2D works the point out from the bodies' present transforms. The contact needs at least one
// point; without any, nothing is written to the manifold that is read here.
b2Vec2 FirstWorldPoint(b2Contact* contact) {
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    return manifold.points[0];
}

}  // namespace testing_support
