// A second test that only the test programs register: a box dropped onto flat ground, drawn by
// the world itself. With it the registry holds more than the demo, so that switching between
// tests runs, and nothing in the tests can take the current test for the demo unasked.
#pragma once

#include <box2d/box2d.h>

#include "harness/test.h"

namespace testing_support {

class FallingBox : public Test {
public:
    FallingBox();

    static constexpr char kName[] = "Falling Box";
    static Test* Create();

    b2Body* m_box;  // a dynamic 1 m box, dropped from 10 m above the ground
};

}  // namespace testing_support
