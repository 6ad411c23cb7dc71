#include "shell/held_keys.h"

#include "shell/platform.h"

bool HeldKeys::Press(unsigned char key) {
    const unsigned physical = PhysicalKey(key);
    const bool repeat = m_held.test(physical);
    m_held.set(physical);
    m_pressedAs[physical] = key;
    return repeat;
}

void HeldKeys::Release(unsigned char key) { m_held.reset(PhysicalKey(key)); }

std::vector<unsigned char> HeldKeys::ReleaseAll() {
    std::vector<unsigned char> keys;
    for (size_t physical = 0; physical < m_held.size(); ++physical) {
        if (m_held.test(physical)) {
            keys.push_back(m_pressedAs[physical]);
        }
    }
    m_held.reset();
    return keys;
}
