// Which keys are held down, by physical key, so that the window system's auto-repeat of a held
// key can be told from a new press of it.
#pragma once

#include <array>
#include <bitset>
#include <vector>

class HeldKeys {
public:
    // Asks the X server to repeat a held key with presses alone, without a release before each
    // one, so that a release always means the key went up. Call with the GL context current.
    static void UseDetectableAutoRepeat();

    // Records a press; true when the key was held already, which makes this press a repeat.
    bool Press(unsigned char key);
    void Release(unsigned char key);
    // Lets go of every key; returns the characters the held keys were last pressed as.
    std::vector<unsigned char> ReleaseAll();

private:
    // The key's X keycode, which a character shares with its shifted forms ('4' and '$', 'a' and
    // 'A'); characters that no key of the keyboard gives get slots of their own above 255.
    static unsigned PhysicalKey(unsigned char key);

    std::bitset<512> m_held;
    std::array<unsigned char, 512> m_pressedAs{};  // the character each key was last pressed as
};
