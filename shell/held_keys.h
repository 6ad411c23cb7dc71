// Which keys are held down, by physical key, so that the window system's auto-repeat of a held
// key can be told from a new press of it, and a release lets go of what the same key pressed,
// whatever character it arrives as.
#pragma once

#include <array>
#include <bitset>
#include <optional>
#include <vector>

#include "shell/platform.h"

class HeldKeys {
public:
    enum class Press {
        New,          // the key was up
        Repeat,       // the key was held already: the window system repeats it
        DownAtFocus,  // the first press seen of a key that was down when the focus came
    };

    // Records a press of the physical key, giving the character `key`.
    Press Pressed(unsigned physical, unsigned char key);
    // Lets go of the physical key; the character it was pressed as, when it was held.
    std::optional<unsigned char> Released(unsigned physical);
    // The character a held key was pressed as; nothing when it is not held.
    std::optional<unsigned char> PressedAs(unsigned physical) const;
    // The focus came with these keys down: those among them not held were pressed elsewhere.
    // Returns the held keys not among them, whose releases went elsewhere: let go of each.
    std::vector<unsigned> FocusCameWith(const std::bitset<kPhysicalKeys>& down);
    // Lets go of every key; returns the characters the held keys were last pressed as.
    std::vector<unsigned char> ReleaseAll();

private:
    std::bitset<kPhysicalKeys> m_held;
    std::bitset<kPhysicalKeys> m_downAtFocus;  // down when the focus came, not pressed here since
    // The character each key was last pressed as.
    std::array<unsigned char, kPhysicalKeys> m_pressedAs{};
};
