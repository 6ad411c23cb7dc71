// The particle pool and its kinds, ageing, drawing, the ground height under a point, and
// the generation of particles from sliding contacts.
#include <GL/gl.h>

#include <cstddef>
#include <iterator>

#include "demo/kestover.h"

namespace {

constexpr uint16 kParticleCategory = 0x0002;
constexpr uint16 kParticleMask = 0x0001;  // the ground and bombs; never the car nor particles
constexpr float kParticleRadius = 0.01f;
constexpr double kParticleHover = 0.05;  // height above the ground at which particles start
constexpr double kLifePerStrength = 0.3;
constexpr float kSpawnThreshold = 1.0f;  // sliding speed x friction x friction to spawn
constexpr float kRayTop = 1000.0f;
constexpr float kNoGround = -1000.0f;
constexpr float kParticlePointSize = 8.0f;  // pixels of the layout

// Each kind finds its row by its value.
constexpr bool RowsInTypeOrder() {
    for (size_t i = 0; i < std::size(kParticleKinds); ++i) {
        if (kParticleKinds[i].type != static_cast<_particleType>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(RowsInTypeOrder(), "kParticleKinds[type] is the row of type");

}  // namespace

std::unique_ptr<simpleParticle> tarvik_Kestover::createParticle() {
    b2BodyDef bodyDef;
    bodyDef.type = b2_dynamicBody;
    bodyDef.fixedRotation = true;

    b2CircleShape circle;
    circle.m_radius = kParticleRadius;

    b2FixtureDef fixtureDef;
    fixtureDef.shape = &circle;
    fixtureDef.density = 1.0f;
    fixtureDef.filter.categoryBits = kParticleCategory;
    fixtureDef.filter.maskBits = kParticleMask;

    auto particle = std::make_unique<simpleParticle>();
    particle->body = m_world->CreateBody(&bodyDef);
    particle->body->CreateFixture(&fixtureDef);
    particle->life = 1.0f;
    return particle;
}

void tarvik_Kestover::spawnParticle(_particleType type, b2Vec2 position, b2Vec2 velocityA,
                                    b2Vec2 velocityB, float strength) {
    int index = m_nextParticleIndex;
    if (static_cast<int>(m_particlePool.size()) < kMaxParticles) {
        m_particlePool.push_back(createParticle());
        m_particlePool.back()->slot = index;
        ++m_nextParticleIndex;
    } else {
        index %= kMaxParticles;
        m_nextParticleIndex = (m_nextParticleIndex + 1) % kMaxParticles;
    }

    simpleParticle* particle = m_particlePool[index].get();
    b2Body* body = particle->body;
    b2Fixture* fixture = body->GetFixtureList();

    particle->life = static_cast<float>(strength * kLifePerStrength);
    particle->life = b2Clamp(particle->life, 0.0f, 1.0f);

    const float height = heightOfGroundAt(position.x);
    body->SetTransform(b2Vec2(position.x, static_cast<float>(height + kParticleHover)), 0.0f);

    const ParticleKind& kind = kParticleKinds[type];
    b2Vec2 velocity = kind.inheritedVelocity * (velocityA + velocityB);
    velocity.x += RandomFloat(-kind.randomSpread, kind.randomSpread);
    velocity.y += RandomFloat(-kind.randomSpread, kind.randomSpread);
    body->SetLinearVelocity(velocity);
    body->SetGravityScale(kind.gravityScale);
    body->SetLinearDamping(kind.linearDamping);
    fixture->SetRestitution(kind.restitution);
    fixture->SetFriction(kind.friction);

    for (const ParticleKind& other : kParticleKinds) {
        if (other.type != type) {
            (this->*other.particles).erase(particle);
        }
    }
    (this->*kind.particles).insert(particle);
}

void tarvik_Kestover::decreaseParticleLife(ParticleSet* particles, float amount) {
    for (simpleParticle* particle : *particles) {
        particle->life -= amount;
    }
}

void tarvik_Kestover::drawParticles(ParticleSet* particles, b2Color color) {
    SetPointSize(kParticlePointSize);
    glBegin(GL_POINTS);
    for (const simpleParticle* particle : *particles) {
        if (particle->life > 0.0f) {
            const b2Vec2& position = particle->body->GetPosition();
            glColor4f(color.r, color.g, color.b, particle->life);
            glVertex2f(position.x, position.y);
        }
    }
    glEnd();
}

// The software renderer builds its code for a blended point of this size the first time one is
// drawn: that frame took several times as long as its neighbours, a stutter at the first press of
// a drive key. The program's first frame therefore draws one such point with exactly the
// particles' state, fully transparent, which leaves every pixel as it was.
void tarvik_Kestover::warmParticleDrawing() {
    static bool warm = false;  // the build belongs to the process's one OpenGL context
    if (warm) {
        return;
    }
    warm = true;
    b2AABB view;
    const b2Vec2 at = visibleArea(&view) ? view.GetCenter() : m_carBody->GetPosition();
    SetPointSize(kParticlePointSize);
    glBegin(GL_POINTS);
    glColor4f(0.0f, 0.0f, 0.0f, 0.0f);
    glVertex2f(at.x, at.y);
    glEnd();
}

float tarvik_Kestover::heightOfGroundAt(float x) {
    FirstHitGroundRayCastCallback callback;
    m_world->RayCast(&callback, b2Vec2(x, kRayTop), b2Vec2(x, -kRayTop));
    return callback.m_hitFixture != nullptr ? callback.m_hitPoint.y : kNoGround;
}

void tarvik_Kestover::checkParticleGeneratingContacts(ContactSet* contacts, _particleType type) {
    for (b2Contact* contact : *contacts) {
        if (contact->GetManifold()->pointCount <= 0) {
            continue;
        }
        b2Fixture* fixtureA = contact->GetFixtureA();
        b2Fixture* fixtureB = contact->GetFixtureB();
        b2Body* bodyA = fixtureA->GetBody();
        b2Body* bodyB = fixtureB->GetBody();

        b2WorldManifold worldManifold;
        contact->GetWorldManifold(&worldManifold);
        const b2Vec2 point = worldManifold.points[0];

        const b2Vec2 velocityA = bodyA->GetLinearVelocityFromWorldPoint(point);
        const b2Vec2 velocityB = bodyB->GetLinearVelocityFromWorldPoint(point);
        const float slidingSpeed = (velocityA - velocityB).Length();
        const float strength = slidingSpeed * (fixtureA->GetFriction() * fixtureB->GetFriction());
        if (strength > kSpawnThreshold) {
            spawnParticle(type, point, velocityA, velocityB, strength);
        }
    }
}
