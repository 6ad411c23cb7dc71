// The scene as data: a static track of dirt and concrete (with a wall at each end) and a car of
// a steel chassis on two rubber wheels held by sprung wheel joints. One loop turns the tables into
// the world, in the order the world's own dump lists them; the set-up then finds the car in it.
// Every value is used as it stands, so every construction makes the identical world.
//
// Index (search for "[SECTION]"):
//   [SECTION] The records of the scene's tables
//   [SECTION] The track's polygons
//   [SECTION] The car: materials, bodies and wheel joints
//   [SECTION] Building the world from the tables
//   [SECTION] Finding the car in the world
#include <iterator>

#include "demo/kestover.h"

namespace {

//-------------------------------------------------------------------------------------------------
// [SECTION] The records of the scene's tables
//-------------------------------------------------------------------------------------------------

struct Vertex {
    // Corners, anchors and axes are in a body's own frame, body positions and velocities in the
    // world's.
    float x, y;
};

// The most vertices of any polygon in the scene; the library allows b2_maxPolygonVertices.
constexpr int32 kMostPolygonVertices = 6;
static_assert(kMostPolygonVertices <= b2_maxPolygonVertices, "the library holds every polygon");

// One convex polygon in its body's frame. Corners a short entry leaves out are zeroed, so count
// tells how many are real: a triangle has count 3 and three slots at (0, 0) that must not be read.
struct PolygonData {
    int32 count;
    Vertex vertices[kMostPolygonVertices];
};

// Shared by every fixture of a body. Materials follow from these values: the chassis is steel,
// other dynamic fixtures heavier than 0.4 kg rubber, static friction above 0.5 concrete, below
// dirt.
struct MaterialData {
    // Box2D's default mix is the square root of the two fixtures' product: a wheel's 0.9 gives
    // about 0.47 on dirt (0.25) and 0.85 on concrete (0.8).
    float friction;
    float density;
    uint16 maskBits;  // the car's 0xFFFD lets particles (category 0x0002) pass through it
};

// A body with its motion at the start and its fixtures. The row borrows its polygons, so their
// table must outlive it; a wheel has a null pointer with a count of 0 and a positive radius
// instead.
struct BodyData {
    b2BodyType type;
    Vertex position;
    // Radians, not reduced to one turn: the chassis's 6.247134 is 0.036 short of a full turn, a
    // tilt of about 2 degrees clockwise.
    float angle;
    Vertex linearVelocity;
    float angularVelocity;
    MaterialData material;
    const PolygonData* polygons;
    int32 polygonCount;
    float circleRadius;  // a single circle fixture when positive
};

// Body A is the chassis and body B the wheel in both rows; findCar relies on that when it takes a
// joint's body B for a wheel.
struct WheelJointData {
    int bodyA, bodyB;  // indices into the body table
    // Each anchor is in the frame of its own body. The axis the wheel slides along is in body A's
    // frame, so it tilts with the chassis.
    Vertex localAnchorA, localAnchorB, localAxisA;
    float maxMotorTorque;
    float frequencyHz, dampingRatio;
};

//-------------------------------------------------------------------------------------------------
// [SECTION] The track's polygons
//-------------------------------------------------------------------------------------------------

const PolygonData kDirtPolygons[] = {
    {4,
     {{5.8115044f, 20.472961f},
      {4.032586f, 20.500832f},
      {-0.5177555f, 20.500872f},
      {-0.5177555f, 14.367212f}}},
    {3, {{5.8115044f, 20.472961f}, {4.832535f, 20.580408f}, {4.032586f, 20.500832f}}},
    {4,
     {{6.635273f, 20.496838f},
      {6.0025253f, 20.56847f},
      {5.8115044f, 20.472961f},
      {-0.5177555f, 14.367212f}}},
    {4,
     {{9.166271f, 20.413267f},
      {7.900772f, 20.65204f},
      {6.635273f, 20.496838f},
      {-0.5177555f, 14.367212f}}},
    {4,
     {{11.565941f, 20.472961f},
      {10.324322f, 20.544592f},
      {9.166271f, 20.413267f},
      {-0.5177555f, 14.367212f}}},
    {4,
     {{12.592667f, 20.4849f},
      {11.82859f, 20.520716f},
      {11.565941f, 20.472961f},
      {-0.5177555f, 14.367212f}}},
    {6,
     {{31.690739f, 14.366979f},
      {16.322857f, 20.481104f},
      {15.212734f, 20.686682f},
      {14.013367f, 20.616224f},
      {12.592667f, 20.4849f},
      {-0.5177555f, 14.367212f}}},
    {4,
     {{31.690739f, 14.366979f},
      {18.42215f, 20.435667f},
      {17.076885f, 20.516718f},
      {16.322857f, 20.481104f}}},
    {4,
     {{31.690739f, 14.366979f},
      {20.145744f, 20.495102f},
      {19.591026f, 20.574348f},
      {18.42215f, 20.435667f}}},
    {5,
     {{31.690739f, 14.366979f},
      {25.732582f, 20.73284f},
      {24.702385f, 20.772463f},
      {22.027836f, 20.772463f},
      {20.145744f, 20.495102f}}},
    {3, {{22.027836f, 20.772463f}, {21.215569f, 20.911142f}, {20.145744f, 20.495102f}}},
    {3, {{24.702385f, 20.772463f}, {23.275959f, 20.970577f}, {22.027836f, 20.772463f}}},
    {6,
     {{31.690739f, 14.366979f},
      {30.249603f, 20.772463f},
      {29.199593f, 20.930954f},
      {28.367512f, 20.970577f},
      {27.317497f, 20.89133f},
      {25.732582f, 20.73284f}}},
    {3, {{27.317497f, 20.89133f}, {26.465607f, 21.069635f}, {25.732582f, 20.73284f}}},
    {6,
     {{35.024166f, 20.59416f},
      {33.71661f, 20.831898f},
      {32.76566f, 20.871521f},
      {31.18074f, 20.930954f},
      {30.249603f, 20.772463f},
      {31.690739f, 14.366979f}}},
    {3, {{32.76566f, 20.871521f}, {31.814709f, 21.049824f}, {31.18074f, 20.930954f}}},
    {3, {{35.024166f, 20.59416f}, {34.27133f, 20.950766f}, {33.71661f, 20.831898f}}},
    {5,
     {{59.319435f, 14.366777f},
      {37.13806f, 20.661814f},
      {35.717567f, 20.812086f},
      {35.024166f, 20.59416f},
      {31.690739f, 14.366979f}}},
    {4,
     {{59.319435f, 14.366777f},
      {40.504562f, 20.661814f},
      {38.901466f, 20.886248f},
      {37.13806f, 20.661814f}}},
    {5,
     {{59.319435f, 14.366777f},
      {48.29561f, 20.565628f},
      {45.73065f, 20.758f},
      {43.678688f, 20.725937f},
      {40.504562f, 20.661814f}}},
    {3, {{43.678688f, 20.725937f}, {42.10766f, 20.886248f}, {40.504562f, 20.661814f}}},
    {3, {{48.29561f, 20.565628f}, {46.788696f, 20.918308f}, {45.73065f, 20.758f}}},
    {6,
     {{59.319435f, 14.366777f},
      {56.27903f, 20.469442f},
      {53.297264f, 20.693876f},
      {51.79036f, 20.725937f},
      {50.764374f, 20.725937f},
      {48.29561f, 20.565628f}}},
    {3, {{50.764374f, 20.725937f}, {49.51396f, 20.822123f}, {48.29561f, 20.565628f}}},
    {3, {{56.27903f, 20.469442f}, {54.227066f, 20.886248f}, {53.297264f, 20.693876f}}},
    {4,
     {{59.319435f, 14.366777f},
      {59.319435f, 20.500437f},
      {58.330994f, 20.565628f},
      {56.27903f, 20.469442f}}},
    {3, {{58.330994f, 20.565628f}, {57.240883f, 20.725937f}, {56.27903f, 20.469442f}}},
};

// Two stretches with a gap that the dirt fills. With the bodies' positions added, the left one
// ends at x = 26.301413 - 0.035088 = 26.2663, where the dirt starts (-0.517756 + 26.78408), and
// the right one starts at 86.1035, where the dirt ends. The surfaces meet there near y = -0.08, so
// moving one body or one seam corner alone opens a step or a hole in the track. The end walls rise
// about 8 m above it.
const PolygonData kConcretePolygons[] = {
    {4,
     {{-4.865343f, 20.5f},
      {-57.751644f, 20.5f},
      {-58.65258f, 14.366341f},
      {-6.320858f, 14.366341f}}},
    {4,
     {{-57.751644f, 20.5f},
      {-57.751644f, 28.49147f},
      {-58.65258f, 28.49147f},
      {-58.65258f, 14.366341f}}},
    {4,
     {{-4.865343f, 20.5f},
      {-5.4393177f, 20.738659f},
      {-7.352566f, 20.738659f},
      {-7.981205f, 20.5f}}},
    {4,
     {{11.340784f, 14.366341f}, {8.904533f, 20.5f}, {-4.865343f, 20.5f}, {-6.320858f, 14.366341f}}},
    {5,
     {{11.349863f, 20.57275f},
      {10.985622f, 20.838547f},
      {9.597748f, 20.838547f},
      {8.904533f, 20.5f},
      {11.340784f, 14.366341f}}},
    {5,
     {{13.595825f, 20.5f},
      {12.918732f, 20.838547f},
      {11.758402f, 20.838547f},
      {11.349863f, 20.57275f},
      {11.340784f, 14.366341f}}},
    {4,
     {{26.301413f, 14.365469f},
      {26.301413f, 20.499128f},
      {13.595825f, 20.5f},
      {11.340784f, 14.366341f}}},
    {3, {{101.09146f, 20.57275f}, {100.68292f, 20.838547f}, {99.52259f, 20.838547f}}},
    {3, {{101.09146f, 20.57275f}, {99.52259f, 20.838547f}, {98.8455f, 20.5f}}},
    {3, {{102.843575f, 20.838547f}, {101.455696f, 20.838547f}, {101.09146f, 20.57275f}}},
    {3, {{103.53679f, 20.5f}, {102.843575f, 20.838547f}, {101.09146f, 20.57275f}}},
    {3, {{119.79389f, 20.738659f}, {117.88064f, 20.738659f}, {117.30666f, 20.5f}}},
    {3, {{127.05445f, 28.49147f}, {126.15351f, 28.49147f}, {126.15351f, 20.5f}}},
    {3, {{127.05445f, 14.366341f}, {127.05445f, 28.49147f}, {126.15351f, 20.5f}}},
    {3, {{127.05445f, 14.366341f}, {126.15351f, 20.5f}, {120.42252f, 20.5f}}},
    {3, {{127.05445f, 14.366341f}, {120.42252f, 20.5f}, {118.762184f, 14.366341f}}},
    {3, {{120.42252f, 20.5f}, {119.79389f, 20.738659f}, {118.762184f, 14.366341f}}},
    {3, {{119.79389f, 20.738659f}, {117.30666f, 20.5f}, {118.762184f, 14.366341f}}},
    {3, {{118.762184f, 14.366341f}, {117.30666f, 20.5f}, {103.53679f, 20.5f}}},
    {3, {{118.762184f, 14.366341f}, {103.53679f, 20.5f}, {101.10054f, 14.366341f}}},
    {3, {{103.53679f, 20.5f}, {101.09146f, 20.57275f}, {101.10054f, 14.366341f}}},
    {3, {{101.10054f, 14.366341f}, {101.09146f, 20.57275f}, {98.8455f, 20.5f}}},
    {3, {{101.10054f, 14.366341f}, {98.8455f, 20.5f}, {86.1386f, 14.365032f}}},
    {3, {{98.8455f, 20.5f}, {86.1386f, 20.498692f}, {86.1386f, 14.365032f}}},
};

//-------------------------------------------------------------------------------------------------
// [SECTION] The car: materials, bodies and wheel joints
//-------------------------------------------------------------------------------------------------

const PolygonData kChassisPolygon[] = {
    {6, {{1.5f, -0.5f}, {1.5f, 0.0f}, {0.0f, 0.9f}, {-1.15f, 0.9f}, {-1.5f, 0.2f}, {-1.5f, -0.5f}}},
};

constexpr MaterialData kDirt = {0.25f, 1.0f, 0xFFFF};
constexpr MaterialData kConcrete = {0.8f, 1.0f, 0xFFFF};
// Denser than the rear wheel: at radius 0.4 it weighs 1.5 * 0.503 = 0.75 kg, the rear one 0.50 kg.
// Both have to stay below the mass by which findCar tells the chassis.
constexpr MaterialData kFrontWheelRubber = {0.9f, 1.5f, 0xFFFD};
constexpr MaterialData kSteel = {0.5f, 1.0f, 0xFFFD};
constexpr MaterialData kRearWheelRubber = {0.9f, 1.0f, 0xFFFD};

constexpr float kWheelRadius = 0.4f;

// Row order matters, because kWheelJoints names bodies by index: 0 is the dirt, 1 the concrete, 2
// the front wheel, 3 the chassis and 4 the rear wheel. A row inserted before the car shifts
// kChassis and both wheel indices. The car starts in motion, and its wheels' positions must lie on
// the joints' axes, or the solver would pull the car into shape in the first steps.
const BodyData kBodies[] = {
    {b2_staticBody,
     {26.78408f, -20.580944f},
     0.0f,
     {0.0f, 0.0f},
     0.0f,
     kDirt,
     kDirtPolygons,
     std::size(kDirtPolygons),
     0.0f},
    {b2_staticBody,
     {-0.035087585f, -20.579199f},
     0.0f,
     {0.0f, 0.0f},
     0.0f,
     kConcrete,
     kConcretePolygons,
     std::size(kConcretePolygons),
     0.0f},
    {b2_dynamicBody,
     {-51.578648f, 0.3655048f},
     10.187813f,
     {0.0437046f, 0.0f},
     -0.10997757f,
     kFrontWheelRubber,
     nullptr,
     0,
     kWheelRadius},
    {b2_dynamicBody,
     {-52.560413f, 0.8890351f},
     6.247134f,
     {0.18594174f, 0.4062659f},
     -0.104570836f,
     kSteel,
     kChassisPolygon,
     1,
     0.0f},
    {b2_dynamicBody,
     {-53.579792f, 0.3696106f},
     6.526381f,
     {0.03949823f, 0.0f},
     -0.09887694f,
     kRearWheelRubber,
     nullptr,
     0,
     kWheelRadius},
};
constexpr int kBodyCount = static_cast<int>(std::size(kBodies));

constexpr int kChassis = 3;
// The springs start compressed: in the chassis's frame the front wheel's centre is at about (1.0,
// -0.49) and its anchor at (1.0, -0.6), a difference of 0.11 m along the axis.
const WheelJointData kWheelJoints[] = {
    {kChassis, 2, {1.0f, -0.6f}, {0.0f, 0.0f}, {0.0f, 1.0f}, 20.0f, 3.8f, 0.7f},
    {kChassis, 4, {-0.9999982f, -0.65f}, {0.0f, 0.0f}, {0.0f, 1.0f}, 20.0f, 3.8f, 0.7f},
};
constexpr int kJointCount = static_cast<int>(std::size(kWheelJoints));

//-------------------------------------------------------------------------------------------------
// [SECTION] Building the world from the tables
//-------------------------------------------------------------------------------------------------

b2Vec2 toVec2(const Vertex& v) { return b2Vec2(v.x, v.y); }

// The spring of a wheel joint given by its frequency and damping ratio, as the joint that takes
// those two values sets it: on the effective mass along the joint's axis, which counts the
// chassis's turning about its centre as well as both bodies' masses. The library's
// b2LinearStiffness uses the bodies' reduced mass alone, which makes this car's springs stiffer.
// Call once the bodies are placed and have their fixtures.
void setWheelSpring(b2WheelJointDef* def, float frequencyHz, float dampingRatio) {
    const b2Body* a = def->bodyA;
    const b2Body* b = def->bodyB;
    const float mA = a->GetMass();
    const float mB = b->GetMass();
    const b2Vec2 cA = a->GetLocalCenter();
    const b2Vec2 cB = b->GetLocalCenter();
    // The library's inertia is about the body's origin; the spring's is about the centre.
    const float iA = a->GetInertia() - mA * b2Dot(cA, cA);
    // A wheel's circle is centred on its origin, so nothing is subtracted here; for the chassis
    // above, the inertia drops from about 2.68 to 2.57.
    const float iB = b->GetInertia() - mB * b2Dot(cB, cB);

    const b2Vec2 ax = b2Mul(a->GetTransform().q, def->localAxisA);
    const b2Vec2 rA = b2Mul(a->GetTransform().q, def->localAnchorA - cA);
    const b2Vec2 rB = b2Mul(b->GetTransform().q, def->localAnchorB - cB);
    // The gap between the two anchors in the world, which is zero if the wheel starts exactly at
    // its anchor.
    const b2Vec2 d = b->GetWorldCenter() + rB - a->GetWorldCenter() - rA;
    // The lever arms, about each centre, of a push along the axis. For the front wheel sAx is
    // 1.149, since its anchor is at x = 1.0 and the chassis's centre of mass at -0.149; sBx is 0,
    // as the wheel is held at its centre.
    const float sAx = b2Cross(d + rA, ax);
    const float sBx = b2Cross(rB, ax);

    // Each body adds 1/m for being pushed and its squared arm over its inertia for being turned.
    // The front wheel's joint gets 0.294 + 1.326 + 0.514 = 2.134, hence an effective mass of 0.469
    // kg, against 0.617 without the turning.
    float invMass = 0.0f;
    // A static body reports mass and inertia 0 but cannot be moved, so it has to add nothing here;
    // the tests also keep out a division by 0.
    if (mA > 0.0f) {
        invMass += 1.0f / mA;
    }
    if (mB > 0.0f) {
        invMass += 1.0f / mB;
    }
    if (iA > 0.0f) {
        invMass += sAx * sAx / iA;
    }
    if (iB > 0.0f) {
        invMass += sBx * sBx / iB;
    }
    const float mass = invMass > 0.0f ? 1.0f / invMass : 0.0f;

    // In radians per second: 3.8 Hz is 23.88, which with 0.469 kg gives a stiffness of about 267
    // and, at ratio 0.7, a damping of about 15.7.
    const float omega = 2.0f * b2_pi * frequencyHz;
    def->stiffness = mass * omega * omega;
    def->damping = 2.0f * mass * dampingRatio * omega;
}

// Adds the polygons in table order, then the circle, all with the body's one material. Box2D
// updates the mass with each fixture that has density, so a dynamic body has its final mass on
// return.
void createFixtures(b2Body* body, const BodyData& data) {
    b2FixtureDef fixtureDef;
    fixtureDef.friction = data.material.friction;
    fixtureDef.restitution = 0.0f;
    fixtureDef.density = data.material.density;
    fixtureDef.isSensor = false;
    // This bit is set in every mask of the tables (0xFFFD & 0x0001 is 1), so the car and the track
    // collide.
    fixtureDef.filter.categoryBits = 0x0001;
    fixtureDef.filter.maskBits = data.material.maskBits;
    fixtureDef.filter.groupIndex = 0;

    for (int32 i = 0; i < data.polygonCount; ++i) {
        const PolygonData& polygon = data.polygons[i];
        b2Vec2 vertices[6];
        for (int32 k = 0; k < polygon.count; ++k) {
            vertices[k] = toVec2(polygon.vertices[k]);
        }
        b2PolygonShape shape;
        // Set takes the convex hull of the points, so an outline with a hollow would be filled in
        // and has to be split into several entries.
        shape.Set(vertices, polygon.count);
        fixtureDef.shape = &shape;
        // CreateFixture clones the shape, so the local one may end with this pass of the loop, and
        // the definition can be used again with another shape.
        body->CreateFixture(&fixtureDef);
    }

    if (data.circleRadius > 0.0f) {
        b2CircleShape shape;
        shape.m_radius = data.circleRadius;
        shape.m_p.Set(0.0f, 0.0f);
        fixtureDef.shape = &shape;
        body->CreateFixture(&fixtureDef);
    }
}

}  // namespace

// Makes all bodies with their fixtures before the joints, which need the bodies as their ends and
// for their masses. It adds to the world without clearing it, so a second call would build a
// second track and car.
void tarvik_Kestover::buildScene() {
    m_world->SetGravity(b2Vec2(0.0f, -10.0f));

    // Maps an index in kBodies to the body made from it. b2Alloc leaves the memory unset, so the
    // first loop must fill every slot before the joints read any.
    auto** bodies = static_cast<b2Body**>(b2Alloc(kBodyCount * sizeof(b2Body*)));
    auto** joints = static_cast<b2Joint**>(b2Alloc(kJointCount * sizeof(b2Joint*)));

    for (int i = 0; i < kBodyCount; ++i) {
        const BodyData& data = kBodies[i];
        b2BodyDef bodyDef;
        bodyDef.type = data.type;
        bodyDef.position = toVec2(data.position);
        bodyDef.angle = data.angle;
        bodyDef.linearVelocity = toVec2(data.linearVelocity);
        bodyDef.angularVelocity = data.angularVelocity;
        bodyDef.linearDamping = 0.0f;
        bodyDef.angularDamping = 0.0f;
        bodyDef.allowSleep = true;
        bodyDef.awake = true;
        bodyDef.fixedRotation = false;
        bodyDef.bullet = false;
        bodyDef.enabled = true;
        bodyDef.gravityScale = 1.0f;
        bodies[i] = m_world->CreateBody(&bodyDef);
        createFixtures(bodies[i], data);
    }

    for (int i = 0; i < kJointCount; ++i) {
        const WheelJointData& data = kWheelJoints[i];
        b2WheelJointDef jointDef;
        jointDef.bodyA = bodies[data.bodyA];
        jointDef.bodyB = bodies[data.bodyB];
        // The wheels overlap the chassis: held at -0.6 with radius 0.4, a wheel reaches up to
        // -0.2, while the chassis's underside is at -0.5. If they collided, contacts would fight
        // the joints.
        jointDef.collideConnected = false;
        jointDef.localAnchorA = toVec2(data.localAnchorA);
        jointDef.localAnchorB = toVec2(data.localAnchorB);
        jointDef.localAxisA = toVec2(data.localAxisA);
        // With a motor speed of 0 the motor acts as a brake of up to maxMotorTorque until another
        // speed is set.
        jointDef.enableMotor = true;
        jointDef.motorSpeed = 0.0f;
        jointDef.maxMotorTorque = data.maxMotorTorque;
        // Comes after the bodies, anchors and axis, which it reads from the definition, and before
        // CreateJoint, which takes the spring's values from there.
        setWheelSpring(&jointDef, data.frequencyHz, data.dampingRatio);
        joints[i] = m_world->CreateJoint(&jointDef);
    }

    b2Free(joints);
    joints = nullptr;
    // Frees the array of pointers alone; the bodies belong to the world.
    b2Free(bodies);
    bodies = nullptr;
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Finding the car in the world
//-------------------------------------------------------------------------------------------------

void tarvik_Kestover::findCar() {
    // Cleared first, so that whatever the world lacks ends as null. The fixture lists are appended
    // to and not emptied, so they have to be empty on entry.
    m_carBody = nullptr;
    m_carFixture = nullptr;
    m_frontWheelJoint = nullptr;
    m_rearWheelJoint = nullptr;

    // The world lists bodies, fixtures and joints newest first.
    constexpr float kChassisMinimumMass = 3.0f;
    for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext()) {
        // Of the tables' bodies the chassis alone passes: its area of 3.4025 at density 1 makes
        // 3.40 kg, against 0.75 and 0.50 kg for the wheels. A change of size or density has to
        // keep the limit between them.
        if (body->GetType() == b2_dynamicBody && body->GetMass() > kChassisMinimumMass) {
            m_carBody = body;
            m_carFixture = body->GetFixtureList();
        } else if (body->GetType() == b2_staticBody) {
            for (b2Fixture* fixture = body->GetFixtureList(); fixture;
                 fixture = fixture->GetNext()) {
                // The concrete's polygons come before the dirt's, each body's in reverse order of
                // its table.
                m_groundFixtures.push_back(fixture);
            }
        }
    }

    for (b2Joint* joint = m_world->GetJointList(); joint; joint = joint->GetNext()) {
        if (joint->GetType() != e_wheelJoint) {
            continue;
        }
        b2WheelJoint* wheelJoint = static_cast<b2WheelJoint*>(joint);
        // A provisional choice by list order: the rear wheel's joint is the newest, so it lands in
        // the front slot until the positions are compared.
        if (m_frontWheelJoint == nullptr) {
            m_frontWheelJoint = wheelJoint;
        } else {
            m_rearWheelJoint = wheelJoint;
        }
    }

    // With fewer than two wheel joints no wheel fixture is added, and a single joint stays in the
    // front slot.
    if (m_frontWheelJoint && m_rearWheelJoint) {
        const float frontX = m_frontWheelJoint->GetBodyB()->GetPosition().x;
        const float rearX = m_rearWheelJoint->GetBodyB()->GetPosition().x;
        // The car faces +x, so the front wheel is the one with the larger x. Here the slots hold
        // -53.58 as front and -51.58 as rear, and are swapped. The test is valid while the car
        // stands as built, not once it has rolled over.
        if (rearX > frontX) {
            b2Swap(m_frontWheelJoint, m_rearWheelJoint);
        }
        // Index 0 is the front wheel and 1 the rear. A wheel has one circle, so the head of its
        // list is that fixture.
        m_wheelFixtures.push_back(m_frontWheelJoint->GetBodyB()->GetFixtureList());
        m_wheelFixtures.push_back(m_rearWheelJoint->GetBodyB()->GetFixtureList());
    }

    m_controlState = 0;
    m_fourWheelDrive = 0;
    m_nextParticleIndex = 0;
}
