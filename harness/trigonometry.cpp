// sinf, cosf and sincosf of the program's own: the double-precision value rounded once to float.
// glibc and emscripten's C library round about one result in eighty differently in the last place,
// and a skid grows such a difference into a car that ends up elsewhere; with these the desktop and
// the browser turn every angle into the same rotation. Defined in the program, they serve Box2D
// too: its b2Rot computes sinf and cosf inline in our own objects, and the calls inside Debian's
// shared libbox2d.so (sinf, cosf and the sincosf its compiler made of pairs) bind to the
// executable's definitions, which take the place of the C library's.
//
// Only integer and double arithmetic, which IEEE 754 rounds the same on both: no call into either
// C library, whose double sin and cos differ in the last place as well. The file is compiled
// without contraction into fused multiply-adds, which would round differently where a machine has
// them. The other maths Box2D calls are sqrtf, which IEEE 754 rounds exactly, and atan2f and expf,
// which only its rope calls; the demo calls none of them, and the panel's ImGui calls atan2f,
// acosf and powf only to draw.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The bits of 2/pi after the binary point, 32 to a word: enough for the quadrant and 94 bits of
// the fraction of the largest float times 2/pi.
constexpr uint32_t kTwoOverPi[] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0,
                                   0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561};
constexpr int kTwoOverPiWords = sizeof(kTwoOverPi) / sizeof(kTwoOverPi[0]);
constexpr double kHalfPi = 1.57079632679489661923;
// Below pi/4 (as a float's bits) the argument is its own reduction.
constexpr uint32_t kQuarterPiBits = 0x3F490FDB;
constexpr uint32_t kExponentMask = 0x7F800000;

uint32_t TwoOverPiWord(int index) {
    return index >= 0 && index < kTwoOverPiWords ? kTwoOverPi[index] : 0;
}

// The 32 bits of 2/pi from the first'th after the binary point on (counted from 1); the bits
// before the point, first < 1, are zeros.
uint32_t TwoOverPiBits(int first) {
    const int offset = first - 1;
    const int index = offset >= 0 ? offset / 32 : -((31 - offset) / 32);
    const int shift = offset - 32 * index;
    const uint64_t pair =
        (static_cast<uint64_t>(TwoOverPiWord(index)) << 32) | TwoOverPiWord(index + 1);
    return static_cast<uint32_t>(pair >> (32 - shift));
}

// 1/n!, with n! exact in a double up to 18!.
constexpr double InverseFactorial(int n) {
    double product = 1.0;
    for (int i = 2; i <= n; ++i) {
        product *= i;
    }
    return 1.0 / product;
}

// The Taylor series' terms to the 17th and 18th power: on |r| <= pi/4 the first term left out is
// below 1e-19, far under a double's last place.
constexpr double kSineTerms[] = {-InverseFactorial(3),  InverseFactorial(5),   -InverseFactorial(7),
                                 InverseFactorial(9),   -InverseFactorial(11), InverseFactorial(13),
                                 -InverseFactorial(15), InverseFactorial(17)};
constexpr double kCosineTerms[] = {
    -InverseFactorial(2),  InverseFactorial(4),   -InverseFactorial(6),
    InverseFactorial(8),   -InverseFactorial(10), InverseFactorial(12),
    -InverseFactorial(14), InverseFactorial(16),  -InverseFactorial(18)};

// An angle as a whole number of quarter turns and what is left, |remainder| <= pi/4 or a hair
// more.
struct Reduced {
    unsigned quarterTurns;
    double remainder;
};

// |x| as quarter turns and a remainder, with the product of the float's 24-bit mantissa and a
// 96-bit window of 2/pi computed exactly in integers: the bits of 2/pi before the window only add
// whole multiples of four quarter turns.
Reduced Reduce(uint32_t magnitudeBits) {
    if (magnitudeBits < kQuarterPiBits) {
        float magnitude;
        std::memcpy(&magnitude, &magnitudeBits, sizeof magnitude);
        return {0, magnitude};
    }
    // |x| = mantissa * 2^exponent, and bit j of 2/pi (weight 2^-j) adds mantissa * 2^(exponent-j)
    // quarter turns: from j = exponent - 1 on, the window holds the fraction and the two bits of
    // quarter turns that matter.
    const uint64_t mantissa = (magnitudeBits & 0x007FFFFF) | 0x00800000;
    const int exponent = static_cast<int>(magnitudeBits >> 23) - 150;
    const uint64_t low = mantissa * TwoOverPiBits(exponent + 63);
    const uint64_t middle = mantissa * TwoOverPiBits(exponent + 31) + (low >> 32);
    const uint32_t high =
        static_cast<uint32_t>(mantissa * TwoOverPiBits(exponent - 1) + (middle >> 32));
    // The 96-bit product has 94 bits after the point: two bits of quarter turns, then the fraction,
    // whose first 64 bits, read as signed, round the quarter turns to the nearest.
    const uint64_t fraction = (static_cast<uint64_t>(high & 0x3FFFFFFF) << 34) |
                              (static_cast<uint64_t>(static_cast<uint32_t>(middle)) << 2) |
                              (static_cast<uint32_t>(low) >> 30);
    const unsigned quarterTurns = (high >> 30) + static_cast<unsigned>(fraction >> 63);
    const double signedFraction =
        static_cast<double>(static_cast<int64_t>(fraction)) * 0x1p-64 +
        static_cast<double>(static_cast<uint32_t>(low) & 0x3FFFFFFF) * 0x1p-94;
    return {quarterTurns & 3, signedFraction * kHalfPi};
}

// The series by Horner's rule, from the smallest term up.
template <std::size_t count>
double Series(const double (&terms)[count], double square) {
    double sum = 0.0;
    for (std::size_t i = count; i-- > 0;) {
        sum = (sum + terms[i]) * square;
    }
    return sum;
}

struct SineAndCosine {
    double sine, cosine;
};

SineAndCosine Compute(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const uint32_t magnitudeBits = bits & 0x7FFFFFFF;
    if ((magnitudeBits & kExponentMask) == kExponentMask) {
        const double notANumber = static_cast<double>(x - x);
        return {notANumber, notANumber};
    }
    const Reduced reduced = Reduce(magnitudeBits);
    const double r = reduced.remainder;
    const double square = r * r;
    const double s = r + r * Series(kSineTerms, square);
    const double c = 1.0 + Series(kCosineTerms, square);
    SineAndCosine result;
    switch (reduced.quarterTurns) {
        case 0: result = {s, c}; break;
        case 1: result = {c, -s}; break;
        case 2: result = {-s, -c}; break;
        default: result = {-c, s}; break;
    }
    if (bits >> 31) {
        result.sine = -result.sine;
    }
    return result;
}

}  // namespace

extern "C" {

float sinf(float x) { return static_cast<float>(Compute(x).sine); }

float cosf(float x) { return static_cast<float>(Compute(x).cosine); }

void sincosf(float x, float* sine, float* cosine) {
    const SineAndCosine result = Compute(x);
    *sine = static_cast<float>(result.sine);
    *cosine = static_cast<float>(result.cosine);
}

}  // extern "C"
