// The press bookkeeping on its own, with times given: a code read again within the quiet time is
// the same press, after it a new one; a press the loop gave up on is ignored until the remote has
// been silent; the running time leaves a jump out.
#include "KeyPresses.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using Read = KeyPresses::Read;
constexpr std::uint32_t Next = 0x02730C00;
constexpr std::uint32_t Prev = 0x027C0000;
constexpr std::uint32_t None = KeyPresses::NoKey;

struct Step
{
    int atMs;
    std::uint32_t code;
    Read expected;
};

struct Sequence
{
    const char *name;
    bool ignoreAfterFirst; // the loop gives up on the first press at once
    std::vector<Step> steps;
};

TEST(KeyPresses, ReadsBelongToPressesByTheQuietTime)
{
    const Sequence sequences[] = {
        { "a break shorter than the quiet time", false,
            { { 0, Next, Read::NewPress }, { 40, None, Read::None }, { 140, Next, Read::SamePress },
                { 289, Next, Read::SamePress } } },
        { "a break as long as the quiet time", false,
            { { 0, Next, Read::NewPress }, { 150, Next, Read::NewPress } } },
        { "another key within the quiet time", false,
            { { 0, Next, Read::NewPress }, { 20, Prev, Read::NewPress },
                { 40, Next, Read::NewPress } } },
        { "ignored through breaks and other codes until silent", true,
            { { 0, Next, Read::NewPress }, { 100, Prev, Read::Ignored },
                { 200, Next, Read::Ignored }, { 349, Prev, Read::Ignored },
                { 499, Next, Read::NewPress } } },
    };
    for (const Sequence &sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        KeyPresses presses;
        const auto start = KeyPresses::Clock::now();
        for (const Step &step : sequence.steps) {
            EXPECT_EQ(presses.observe(step.code, start + std::chrono::milliseconds(step.atMs)),
                step.expected)
                << "at " << step.atMs << " ms";
            if (sequence.ignoreAfterFirst && step.atMs == 0)
                presses.ignoreUntilSilent();
        }
    }
}

TEST(KeyPresses, HeldUntilTheQuietTimeAndForgottenAfterAJump)
{
    KeyPresses presses;
    const auto start = KeyPresses::Clock::now();
    presses.observe(Next, start);
    EXPECT_EQ(presses.held(start + 149ms), Next);
    EXPECT_FALSE(presses.silent(start + 149ms));
    EXPECT_EQ(presses.held(start + 150ms), None);
    EXPECT_TRUE(presses.silent(start + 150ms));
    presses.forget();
    EXPECT_EQ(presses.observe(Next, start + 10ms), Read::NewPress);

    RunningTime running(start);
    EXPECT_FALSE(running.step(start + 2s));
    EXPECT_TRUE(running.step(start + 62s)); // a minute stopped
    EXPECT_FALSE(running.step(start + 63s));
    EXPECT_EQ(running.elapsed(), 3s);
}

} // namespace
