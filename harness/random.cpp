#include "harness/random.h"

namespace {

constexpr int32_t kModulus = 2147483647;
constexpr int32_t kMultiplier = 16807;
constexpr int kDiscardedSums = 310;

// seed * 16807 modulo 2^31 - 1 without overflow (Schrage's method), on signed words as glibc
// computes it, which keeps a seed above 2^31 - 1 giving glibc's sequence too.
int32_t NextSeedWord(int32_t word) {
    constexpr int32_t quotient = kModulus / kMultiplier;
    constexpr int32_t remainder = kModulus % kMultiplier;
    const int32_t next = kMultiplier * (word % quotient) - remainder * (word / quotient);
    return next < 0 ? next + kModulus : next;
}

}  // namespace

RandomSequence::RandomSequence(unsigned seed) : m_next(kLag) {
    int32_t word = seed == 0 ? 1 : static_cast<int32_t>(seed);
    m_words[0] = static_cast<uint32_t>(word);
    for (int i = 1; i < kWords; ++i) {
        word = NextSeedWord(word);
        m_words[i] = static_cast<uint32_t>(word);
    }
    for (int i = 0; i < kDiscardedSums; ++i) {
        Next();
    }
}

int RandomSequence::Next() {
    // Each word becomes its sum with the word three places before it, around the ring.
    uint32_t& word = m_words[m_next];
    word += m_words[(m_next + kWords - kLag) % kWords];
    m_next = (m_next + 1) % kWords;
    return static_cast<int>(word >> 1);
}

RandomSequence& SharedRandomSequence() {
    static RandomSequence sequence;
    return sequence;
}
