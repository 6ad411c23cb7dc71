/*
 * Builds a box above an eighty-metre ground line and adds it to the test registry during static
 * initialisation, so a program registers it merely by linking this code in.
 */
#include "support/falling_box.h"

namespace testing_support {

FallingBox::FallingBox() {
    b2EdgeShape ground;
    ground.SetTwoSided(b2Vec2(-40.0f, 0.0f), b2Vec2(40.0f, 0.0f));
    m_groundBody->CreateFixture(&ground, 0.0f);

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(0.0f, 10.0f);
    m_box = m_world->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    m_box->CreateFixture(&box, 1.0f);
}

Test* FallingBox::Create() { return new FallingBox; }

const int registered = RegisterTest(FallingBox::kName, FallingBox::Create);

}  // namespace testing_support
