// The numbers the desktop and the browser must compute alike: sinf and cosf (the program's own,
// harness/trigonometry.cpp), in our code and inside Debian's shared Box2D, and the random sequence
// of the particles and bombs (harness/random.h).
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "harness/random.h"

namespace {

// Arguments where glibc's and emscripten's sinf or cosf differ in the last place (found by a sweep
// of both), the two sides of pi/4 where the reduction begins, and the ends of the float range.
const float kArguments[] = {
    -0x1.7b3a6p+1f,  0x1.8f771cp+6f, 0x1.8610e6p+7f, 0x1.277e68p+5f, 0x1.b0c144p+7f,
    -0x1.28b378p+1f, 0x1.75cde2p+6f, 0x1.7d8e44p+7f, 0x1.f24e8p+7f,  0x1.921fb4p-1f,
    0x1.921fb6p-1f,  0.0f,           -0.0f,          FLT_MIN,        0x1p-149f,
    1e10f,           -3e30f,         FLT_MAX,        -FLT_MAX,
};

float RoundedOnce(double value) { return static_cast<float>(value); }

// Bit for bit, so that -0 and +0 differ; any not-a-number is as good as another.
bool Same(float a, float b) {
    uint32_t bitsA;
    uint32_t bitsB;
    std::memcpy(&bitsA, &a, sizeof bitsA);
    std::memcpy(&bitsB, &b, sizeof bitsB);
    return bitsA == bitsB || (std::isnan(a) && std::isnan(b));
}

// The arguments above, the infinities and not-a-number, every 9973rd float bit pattern of either
// sign, and a dense sweep of the angles a body turns through.
std::vector<float> SweptArguments() {
    std::vector<float> arguments(std::begin(kArguments), std::end(kArguments));
    arguments.insert(arguments.end(), {INFINITY, -INFINITY, NAN});
    for (uint32_t bits = 0; bits < 0x7F800000; bits += 9973) {
        float x;
        std::memcpy(&x, &bits, sizeof x);
        arguments.push_back(x);
        arguments.push_back(-x);
    }
    for (int i = 0; i <= 400000; ++i) {
        arguments.push_back(-400.0f + i * 0.002f);
    }
    return arguments;
}

// A failure names the first few arguments that do not hold.
TEST(Trigonometry, SineAndCosineAreTheDoubleValuesRoundedOnce) {
    int wrong = 0;
    for (const float x : SweptArguments()) {
        const float sine = RoundedOnce(std::sin(static_cast<double>(x)));
        const float cosine = RoundedOnce(std::cos(static_cast<double>(x)));
        float pairSine;
        float pairCosine;
        sincosf(x, &pairSine, &pairCosine);
        const bool same = Same(sinf(x), sine) && Same(cosf(x), cosine) && Same(pairSine, sine) &&
                          Same(pairCosine, cosine);
        if (!same && ++wrong <= 5) {
            ADD_FAILURE() << std::hexfloat << "x = " << x << ": sinf " << sinf(x) << ", cosf "
                          << cosf(x) << ", sincosf " << pairSine << " " << pairCosine
                          << "; rounded once " << sine << " " << cosine;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Box2D's own calls, compiled into the shared library: SetAsBox rotates the box's corner (1, 0)
// to (cos, sin) of the angle, and SetTransform keeps the body's rotation.
TEST(Trigonometry, BoxTwoDsCallsInItsLibraryReachTheProgramsOwn) {
    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef definition;
    b2Body* body = world.CreateBody(&definition);
    for (const float angle : kArguments) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << angle);
        const float sine = RoundedOnce(std::sin(static_cast<double>(angle)));
        const float cosine = RoundedOnce(std::cos(static_cast<double>(angle)));
        b2PolygonShape box;
        box.SetAsBox(1.0f, 0.0f, b2Vec2(0.0f, 0.0f), angle);
        EXPECT_EQ(box.m_vertices[1].x, cosine);
        EXPECT_EQ(box.m_vertices[1].y, sine);
        body->SetTransform(b2Vec2(0.0f, 0.0f), angle);
        EXPECT_EQ(body->GetTransform().q.c, cosine);
        EXPECT_EQ(body->GetTransform().q.s, sine);
    }
}

// The C library's rand() is the reference: the sequence is its, for the program's start (seed 1,
// as a program that never seeds), the tests' seeds, seed 0 and seeds above 2^31 - 1.
TEST(RandomSequence, IsGlibcsRandForEverySeedInUse) {
    std::vector<unsigned> seeds = {0u, 12345u, 2147483647u, 2147483648u, 4294967295u};
    for (unsigned seed = 1; seed <= 300; ++seed) {
        seeds.push_back(seed);
    }
    for (const unsigned seed : seeds) {
        SCOPED_TRACE(seed);
        RandomSequence sequence(seed);
        std::srand(seed);
        for (int i = 0; i < 2000; ++i) {
            ASSERT_EQ(sequence.Next(), std::rand()) << "number " << i;
        }
    }
    RandomSequence unseeded;
    std::srand(1);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(unseeded.Next(), std::rand()) << "number " << i;
    }
}

}  // namespace
