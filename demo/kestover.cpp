#include "demo/kestover.h"

#include <GL/gl.h>

b2Color carColor(1.0f, 0.0f, 0.0f);
b2Color wheelColor(0.5f, 0.5f, 0.5f);
b2Color concreteColor(0.9f, 0.9f, 0.9f);
b2Color dirtColor(1.0f, 0.6f, 0.4f);
b2Color sparkColor(0.9f, 1.0f, 0.1f);

bool g_followCar = true;

namespace {

// Ground friction above this is concrete, below it dirt.
constexpr float kMaterialFriction = 0.5f;
// A dynamic fixture other than the chassis on a body heavier than this is rubber.
constexpr double kRubberMinimumMass = 0.4;

constexpr float kMotorSpeedDegrees = 1600.0f;
constexpr float kDegreesToRadians = 0.0174532924f;

using FixturePredicate = bool (tarvik_Kestover::*)(b2Fixture*);

// True when the contact's fixtures are X and Y, in either order.
bool contactPairs(tarvik_Kestover& demo, b2Contact* contact, FixturePredicate isX,
                  FixturePredicate isY) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    return ((demo.*isX)(a) && (demo.*isY)(b)) || ((demo.*isX)(b) && (demo.*isY)(a));
}

// The drive bit a pressed key sets: only the plain lower-case letters drive.
int driveBitPressedBy(unsigned char key) {
    switch (key) {
        case 'a': return tarvik_Kestover::kDriveLeft;
        case 'd': return tarvik_Kestover::kDriveRight;
        case 's': return tarvik_Kestover::kBrake;
        default: return 0;
    }
}

// The drive bit a released key clears. A modifier pressed while the key is held changes the
// character its release arrives as (upper case with Shift, a control code with Ctrl); both are
// taken back to the letter so that the car stops driving when the user lets go.
int driveBitReleasedBy(unsigned char key) {
    if (key >= 1 && key <= 26) {
        key = static_cast<unsigned char>('a' + key - 1);
    } else if (key >= 'A' && key <= 'Z') {
        key = static_cast<unsigned char>(key - 'A' + 'a');
    }
    return driveBitPressedBy(key);
}

}  // namespace

bool tarvik_Kestover::visibleArea(b2AABB* area) {
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    // An orthographic projection maps x to m[0]·x + m[12] and y to m[5]·y + m[13]; the view is
    // where both land in [-1, 1].
    if (!(m[0] != 0.0f && m[5] != 0.0f)) {
        return false;
    }
    const b2Vec2 a((-1.0f - m[12]) / m[0], (-1.0f - m[13]) / m[5]);
    const b2Vec2 b((1.0f - m[12]) / m[0], (1.0f - m[13]) / m[5]);
    area->lowerBound = b2Min(a, b);
    area->upperBound = b2Max(a, b);
    return area->IsValid();
}

float FirstHitGroundRayCastCallback::ReportFixture(b2Fixture* fixture, const b2Vec2& point,
                                                   const b2Vec2&, float fraction) {
    if (fixture->GetBody()->GetType() != b2_staticBody) {
        return -1.0f;
    }
    m_hitPoint = point;
    m_hitFixture = fixture;
    return fraction;
}

const tarvik_Kestover::MaterialPair tarvik_Kestover::kMaterialPairs[4] = {
    {"steel-concrete", &tarvik_Kestover::contactIsSteelVsConcrete,
     &tarvik_Kestover::m_steelConcreteContacts, PT_SPARK},
    {"rubber-concrete", &tarvik_Kestover::contactIsRubberVsConcrete,
     &tarvik_Kestover::m_rubberConcreteContacts, PT_SMOKE},
    {"steel-dirt", &tarvik_Kestover::contactIsSteelVsDirt, &tarvik_Kestover::m_steelDirtContacts,
     PT_DIRT},
    {"rubber-dirt", &tarvik_Kestover::contactIsRubberVsDirt, &tarvik_Kestover::m_rubberDirtContacts,
     PT_DIRT},
};

Test* tarvik_Kestover::Create() { return new tarvik_Kestover; }

// The demo's entry in the shell's list of tests.
const int registered = RegisterTest(tarvik_Kestover::kName, tarvik_Kestover::Create);

tarvik_Kestover::tarvik_Kestover() {
    buildScene();
    findCar();
}

bool tarvik_Kestover::fixtureIsSteel(b2Fixture* fixture) { return fixture == m_carFixture; }

bool tarvik_Kestover::fixtureIsConcrete(b2Fixture* fixture) {
    return fixture->GetBody()->GetType() == b2_staticBody &&
           fixture->GetFriction() > kMaterialFriction;
}

bool tarvik_Kestover::fixtureIsDirt(b2Fixture* fixture) {
    return fixture->GetBody()->GetType() == b2_staticBody &&
           fixture->GetFriction() < kMaterialFriction;
}

bool tarvik_Kestover::fixtureIsRubber(b2Fixture* fixture) {
    b2Body* body = fixture->GetBody();
    return fixture != m_carFixture && body->GetType() == b2_dynamicBody &&
           static_cast<double>(body->GetMass()) > kRubberMinimumMass;
}

bool tarvik_Kestover::contactIsSteelVsConcrete(b2Contact* contact) {
    return contactPairs(*this, contact, &tarvik_Kestover::fixtureIsSteel,
                        &tarvik_Kestover::fixtureIsConcrete);
}

bool tarvik_Kestover::contactIsSteelVsDirt(b2Contact* contact) {
    return contactPairs(*this, contact, &tarvik_Kestover::fixtureIsSteel,
                        &tarvik_Kestover::fixtureIsDirt);
}

bool tarvik_Kestover::contactIsRubberVsConcrete(b2Contact* contact) {
    return contactPairs(*this, contact, &tarvik_Kestover::fixtureIsRubber,
                        &tarvik_Kestover::fixtureIsConcrete);
}

bool tarvik_Kestover::contactIsRubberVsDirt(b2Contact* contact) {
    return contactPairs(*this, contact, &tarvik_Kestover::fixtureIsRubber,
                        &tarvik_Kestover::fixtureIsDirt);
}

void tarvik_Kestover::BeginContact(b2Contact* contact) {
    for (const MaterialPair& pair : kMaterialPairs) {
        if ((this->*pair.matches)(contact)) {
            (this->*pair.contacts).insert(contact);
        }
    }
}

void tarvik_Kestover::EndContact(b2Contact* contact) {
    for (const MaterialPair& pair : kMaterialPairs) {
        if ((this->*pair.matches)(contact)) {
            (this->*pair.contacts).erase(contact);
        }
    }
}

void tarvik_Kestover::Keyboard(unsigned char key) {
    m_controlState |= driveBitPressedBy(key);
    if (key == '4') {
        m_fourWheelDrive = m_fourWheelDrive == 0 ? 1 : 0;
    } else if (key == 'f') {
        g_followCar = !g_followCar;
    }
}

void tarvik_Kestover::KeyboardUp(unsigned char key) { m_controlState &= ~driveBitReleasedBy(key); }

const char* tarvik_Kestover::WorldDrawingNote() const {
    return "Changes nothing in this test: the Kestover test draws its own bodies.";
}

void tarvik_Kestover::driveMotors() {
    if (m_controlState == 0) {
        m_frontWheelJoint->EnableMotor(false);
        m_rearWheelJoint->EnableMotor(false);
        return;
    }

    m_rearWheelJoint->EnableMotor(true);
    if (m_controlState & kBrake) {
        m_frontWheelJoint->EnableMotor(true);
        m_frontWheelJoint->SetMotorSpeed(0.0f);
        m_rearWheelJoint->SetMotorSpeed(0.0f);
        return;
    }

    m_frontWheelJoint->EnableMotor(m_fourWheelDrive != 0);
    const float frontShare = static_cast<float>(m_fourWheelDrive);
    if (m_controlState == kDriveLeft) {
        m_rearWheelJoint->SetMotorSpeed(kMotorSpeedDegrees * kDegreesToRadians);
        m_frontWheelJoint->SetMotorSpeed(kMotorSpeedDegrees * kDegreesToRadians * frontShare);
    } else if (m_controlState == kDriveRight) {
        m_rearWheelJoint->SetMotorSpeed(kMotorSpeedDegrees * -kDegreesToRadians);
        m_frontWheelJoint->SetMotorSpeed(kMotorSpeedDegrees * -kDegreesToRadians * frontShare);
    }
    // Left and right together keep the speeds the motors last had.
}

void tarvik_Kestover::ageAndSpawnParticles() {
    for (const ParticleKind& kind : kParticleKinds) {
        decreaseParticleLife(&(this->*kind.particles), kind.lifePerStep);
    }

    for (const MaterialPair& pair : kMaterialPairs) {
        checkParticleGeneratingContacts(&(this->*pair.contacts), pair.particles);
    }
}

// The frame, phase by phase in the order they run.
void tarvik_Kestover::Step(Settings* settings) {
    driveMotors();
    // Particles age and spawn from the contacts the previous world step left, before this one.
    if (settings->pause == 0) {
        ageAndSpawnParticles();
    }
    followCar(settings);
    stepWorld(settings);
    drawGround();
    drawCar();
    drawParticleKinds();
    drawHelp();
}

// The shell applies the new centre after the step, so the view shows where the car was before it.
void tarvik_Kestover::followCar(Settings* settings) {
    if (g_followCar) {
        settings->viewCenter = m_carBody->GetPosition();
    }
}

// The world draws nothing itself here: the demo draws its bodies in material colours, while the
// harness's overlays still go straight to the renderer.
void tarvik_Kestover::stepWorld(Settings* settings) {
    m_world->SetDebugDraw(nullptr);
    Test::Step(settings);
    m_world->SetDebugDraw(&m_debugDraw);
}

// Most of the track lies outside the view; each shape drawn costs the renderer whether it lands
// on screen or not, so fixtures wholly outside the view are passed over. The box is the shape's
// where its body is now: the world keeps a static body's stored boxes where they were when an
// origin shift moves the body.
void tarvik_Kestover::drawGround() {
    b2AABB view;
    const bool culling = visibleArea(&view);
    for (b2Fixture* fixture : m_groundFixtures) {
        b2AABB box;
        fixture->GetShape()->ComputeAABB(&box, fixture->GetBody()->GetTransform(), 0);
        if (culling && !b2TestOverlap(view, box)) {
            continue;
        }
        // Friction of exactly one half is neither material; it is drawn as dirt.
        drawFixture(fixture, fixtureIsConcrete(fixture) ? concreteColor : dirtColor);
    }
}

// Over the car, each kind in its colour, faded by life; blending stays on.
void tarvik_Kestover::drawParticleKinds() {
    glEnable(GL_BLEND);
    warmParticleDrawing();
    for (const ParticleKind& kind : kParticleKinds) {
        drawParticles(&(this->*kind.particles), *kind.color);
    }
}

void tarvik_Kestover::drawHelp() {
    DrawTextLine("Keys: a/s/d = left/brake/right, 4 = toggle 4wd, f = toggle follow car");
    DrawTextLine("4wd is %s", m_fourWheelDrive ? "on" : "off");
}

void tarvik_Kestover::drawCar() {
    for (b2Fixture* fixture : m_wheelFixtures) {
        drawFixture(fixture, wheelColor);
    }
    drawFixture(m_carFixture, carColor);
}

// Draws one fixture at its body's transform as the world's own debug drawing would.
void tarvik_Kestover::drawFixture(b2Fixture* fixture, const b2Color& color) {
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    switch (fixture->GetType()) {
        case b2Shape::e_circle: {
            const auto* circle = static_cast<const b2CircleShape*>(fixture->GetShape());
            m_debugDraw.DrawSolidCircle(b2Mul(xf, circle->m_p), circle->m_radius,
                                        b2Mul(xf.q, b2Vec2(1.0f, 0.0f)), color);
            break;
        }
        case b2Shape::e_polygon: {
            const auto* polygon = static_cast<const b2PolygonShape*>(fixture->GetShape());
            b2Vec2 vertices[b2_maxPolygonVertices];
            for (int32 i = 0; i < polygon->m_count; ++i) {
                vertices[i] = b2Mul(xf, polygon->m_vertices[i]);
            }
            m_debugDraw.DrawSolidPolygon(vertices, polygon->m_count, color);
            break;
        }
        default:
            // The scene holds circles and polygons only.
            break;
    }
}
