// A stand-in for the registry's tests: the harness's own behaviour, plus a record of every call
// the shell and the world make into it, and a way to move the view from inside a step as a
// camera-following test does.
#pragma once

#include <box2d/box2d.h>

#include <optional>
#include <vector>

#include "harness/test.h"

namespace testing_support {

class RecordingTest : public Test {
public:
    RecordingTest();
    ~RecordingTest() override;

    static Test* Create();

    void Step(Settings* settings) override;
    void Keyboard(unsigned char key) override;
    void KeyboardUp(unsigned char key) override;
    void MouseDown(const b2Vec2& p) override;
    void MouseUp(const b2Vec2& p) override;
    void JointDestroyed(b2Joint* joint) override;

    std::vector<unsigned char> m_keysPressed;   // Keyboard, in order
    std::vector<unsigned char> m_keysReleased;  // KeyboardUp, in order
    std::vector<b2Vec2> m_mouseDowns;           // MouseDown points
    std::vector<b2Vec2> m_mouseUps;             // MouseUp points
    std::vector<b2Joint*> m_destroyedJoints;    // JointDestroyed, compared as addresses only
    std::vector<float> m_stepRates;             // settings->hz as each Step found it
    std::optional<b2Vec2> m_viewTarget;         // when set, Step points the view here first
    const int32 m_testIndex;                    // the shell's test index when it was made

    static int s_created;   // instances made since the process began
    static int s_alive;     // instances that exist now
    static int s_maxAlive;  // the most that ever existed at once
    static int s_steps;     // Step calls of all instances
};

// Every test of the shell's registry is made as a RecordingTest from now on, under its own name;
// call before the shell starts.
void UseRecordingTestInShell();

// The shell's current test as the stand-in; null when the registry was not redirected.
RecordingTest* CurrentRecordingTest();

}  // namespace testing_support
