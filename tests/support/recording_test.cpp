/*
 * Puts a recording test in place of the shell's registered ones; steps and mouse events are noted
 * and then passed on to Test, while keys and destroyed joints are only noted.
 */
#include "support/recording_test.h"

#include <algorithm>

#include "shell/shell.h"

namespace testing_support {

int RecordingTest::s_created = 0;
int RecordingTest::s_alive = 0;
int RecordingTest::s_maxAlive = 0;
int RecordingTest::s_steps = 0;

RecordingTest::RecordingTest() : m_testIndex(shell_state::TestIndex()) {
    ++s_created;
    ++s_alive;
    // Reads 2 if a new test is ever built before the old one is deleted.
    s_maxAlive = std::max(s_maxAlive, s_alive);
}

RecordingTest::~RecordingTest() { --s_alive; }

Test* RecordingTest::Create() { return new RecordingTest; }

void RecordingTest::Step(Settings* settings) {
    ++s_steps;
    // The rate and the view centre are handled before Test::Step, which therefore already works
    // with the new centre.
    m_stepRates.push_back(settings->hz);
    if (m_viewTarget) {
        settings->viewCenter = *m_viewTarget;
    }
    Test::Step(settings);
}

void RecordingTest::Keyboard(unsigned char key) { m_keysPressed.push_back(key); }

void RecordingTest::KeyboardUp(unsigned char key) { m_keysReleased.push_back(key); }

void RecordingTest::MouseDown(const b2Vec2& p) {
    m_mouseDowns.push_back(p);
    Test::MouseDown(p);
}

void RecordingTest::MouseUp(const b2Vec2& p) {
    m_mouseUps.push_back(p);
    Test::MouseUp(p);
}

void RecordingTest::JointDestroyed(b2Joint* joint) { m_destroyedJoints.push_back(joint); }

void UseRecordingTestInShell() {
    // The entry with a null create marks the table's end and must stay null.
    for (TestEntry* entry = g_testEntries; entry->create != nullptr; ++entry) {
        entry->create = RecordingTest::Create;
    }
}

RecordingTest* CurrentRecordingTest() {
    return dynamic_cast<RecordingTest*>(shell_state::CurrentTest());
}

}  // namespace testing_support
