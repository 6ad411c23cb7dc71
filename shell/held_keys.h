// Which keys are held down, by physical key, so that the window system's auto-repeat of a held
// key can be told from a new press of it.
#pragma once

#include <array>
#include <bitset>
#include <vector>

#include "shell/platform.h"

class HeldKeys {
public:
    // Records a press; true when the key was held already, which makes this press a repeat.
    bool Press(unsigned char key);
    void Release(unsigned char key);
    // Lets go of every key; returns the characters the held keys were last pressed as.
    std::vector<unsigned char> ReleaseAll();

private:
    std::bitset<kPhysicalKeys> m_held;
    // The character each key was last pressed as.
    std::array<unsigned char, kPhysicalKeys> m_pressedAs{};
};
