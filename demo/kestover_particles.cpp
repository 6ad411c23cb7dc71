// The particle pool and its three kinds, ageing, drawing, the ground height under a point, and
// the generation of particles from sliding contacts.
#include <GL/gl.h>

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
constexpr float kParticlePointSize = 8.0f;  // pixels

// How each kind is launched and how its body behaves until it is reused.
struct ParticleKind {
    float inheritedVelocity;  // share of the contact surface's velocity; spark: none at all
    float randomSpread;       // half-range of the random velocity added per axis
    float gravityScale;
    float linearDamping;
    float restitution;
};
constexpr ParticleKind kKinds[] = {
    /* PT_SMOKE */ {0.1f, 2.0f, 0.0f, 4.0f, 0.1f},
    /* PT_SPARK */ {0.0f, 3.0f, 0.5f, 1.0f, 0.8f},
    /* PT_DIRT  */ {0.3f, 2.0f, 1.0f, 0.1f, 0.2f},
};
constexpr float kParticleFriction = 2.0f;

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

tarvik_Kestover::ParticleSet* tarvik_Kestover::kindSet(_particleType type) {
    switch (type) {
        case PT_SMOKE: return &m_smokeParticles;
        case PT_SPARK: return &m_sparkParticles;
        case PT_DIRT: return &m_dirtParticles;
    }
    return nullptr;
}

void tarvik_Kestover::spawnParticle(_particleType type, b2Vec2 position, b2Vec2 velocityA,
                                    b2Vec2 velocityB, float strength) {
    int index = m_nextParticleIndex;
    if (static_cast<int>(m_particlePool.size()) < kMaxParticles) {
        m_particlePool.push_back(createParticle());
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

    const ParticleKind& kind = kKinds[type];
    b2Vec2 velocity = kind.inheritedVelocity * (velocityA + velocityB);
    if (type == PT_SPARK) {
        velocity.x = RandomFloat(-kind.randomSpread, kind.randomSpread);
        velocity.y = RandomFloat(-kind.randomSpread, kind.randomSpread);
    } else {
        velocity.x += RandomFloat(-kind.randomSpread, kind.randomSpread);
        velocity.y += RandomFloat(-kind.randomSpread, kind.randomSpread);
    }
    body->SetLinearVelocity(velocity);
    body->SetGravityScale(kind.gravityScale);
    body->SetLinearDamping(kind.linearDamping);
    fixture->SetRestitution(kind.restitution);
    fixture->SetFriction(kParticleFriction);

    for (_particleType other : {PT_SMOKE, PT_SPARK, PT_DIRT}) {
        if (other != type) {
            kindSet(other)->erase(particle);
        }
    }
    kindSet(type)->insert(particle);
}

void tarvik_Kestover::decreaseParticleLife(ParticleSet* particles, float amount) {
    for (simpleParticle* particle : *particles) {
        particle->life -= amount;
    }
}

void tarvik_Kestover::drawParticles(ParticleSet* particles, b2Color color) {
    glPointSize(kParticlePointSize);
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
void tarvik_Kestover::warmParticleDrawing(b2Vec2 at) {
    static bool warm = false;  // the build belongs to the process's one OpenGL context
    if (warm) {
        return;
    }
    warm = true;
    glPointSize(kParticlePointSize);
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
