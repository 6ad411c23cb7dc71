// The random numbers of the particles and the bombs: the sequence of glibc's rand(), computed
// here so that the browser's build draws the same numbers as the desktop's, whose C library's
// generator the program used before it had its own.
#pragma once

#include <cstdint>

// glibc's rand() after srand(seed): its additive feedback generator of 31 words, seeded by
// multiplying by 16807 modulo 2^31 - 1 and run 310 times before its first number. Seed 0 is
// seed 1, as in glibc, and a program that never seeds starts as with seed 1.
class RandomSequence {
public:
    explicit RandomSequence(unsigned seed = 1);

    // The next number, in [0, 2^31 - 1], as rand() returns it.
    int Next();

private:
    static constexpr int kWords = 31;
    static constexpr int kLag = 3;
    uint32_t m_words[kWords];  // the last 31 sums, the oldest at m_next
    int m_next;                // the word the next sum replaces
};

// The sequence RandomFloat draws from; assigning a fresh RandomSequence to it seeds it.
RandomSequence& SharedRandomSequence();
