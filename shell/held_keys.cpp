/*
 * Two bit sets and a table of characters, all indexed by physical key, sort presses and releases;
 * a table entry outlives its key's release, so it counts only while the held bit is set.
 */
#include "shell/held_keys.h"

HeldKeys::Press HeldKeys::Pressed(unsigned physical, unsigned char key) {
    const Press press = m_held.test(physical)          ? Press::Repeat
                        : m_downAtFocus.test(physical) ? Press::DownAtFocus
                                                       : Press::New;
    m_held.set(physical);
    m_downAtFocus.reset(physical);
    // A repeat overwrites the character too: pressed as "a", repeated as "A", the key is released
    // as "A".
    m_pressedAs[physical] = key;
    return press;
}

std::optional<unsigned char> HeldKeys::Released(unsigned physical) {
    // Read before the reset, after which PressedAs would return nothing.
    const std::optional<unsigned char> pressedAs = PressedAs(physical);
    m_held.reset(physical);
    m_downAtFocus.reset(physical);
    return pressedAs;
}

std::optional<unsigned char> HeldKeys::PressedAs(unsigned physical) const {
    if (!m_held.test(physical)) {
        return std::nullopt;
    }
    return m_pressedAs[physical];
}

std::vector<unsigned> HeldKeys::FocusCameWith(const std::bitset<kPhysicalKeys>& down) {
    // With 3 and 5 held and 5 and 7 down, this keeps 7 and the function returns 3, which stays
    // held until Released.
    m_downAtFocus = down & ~m_held;
    std::vector<unsigned> upElsewhere;
    const std::bitset<kPhysicalKeys> up = m_held & ~down;
    for (unsigned physical = 0; physical < kPhysicalKeys; ++physical) {
        if (up.test(physical)) {
            upElsewhere.push_back(physical);
        }
    }
    return upElsewhere;
}

std::vector<unsigned char> HeldKeys::ReleaseAll() {
    std::vector<unsigned char> keys;
    for (size_t physical = 0; physical < m_held.size(); ++physical) {
        if (m_held.test(physical)) {
            keys.push_back(m_pressedAs[physical]);
        }
    }
    m_held.reset();
    m_downAtFocus.reset();
    return keys;
}
