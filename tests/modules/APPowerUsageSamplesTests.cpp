/*
 * Checks APPowerUsageSamples, a ring of `count` slots where the newest sample sits at the last
 * index and unfilled slots hold -1. From the ring it derives a scale top with ten percent
 * headroom, the top as text, and a scale length. Each test starts from a fresh ring, appends plain
 * samples or interpolated stretches, and reads back through at(), taken(), top(), topText() and
 * scaleLength(). The cases fix `count` at 300.
 */
#include "APPowerUsageSamples.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {
// Index of the newest slot.
constexpr int kLast = APPowerUsageSamples::count - 1;

// Copies every slot, oldest first, so std::count can tally placeholders.
std::vector<double> values(const APPowerUsageSamples &samples)
{
    std::vector<double> v;
    for (int i = 0; i < APPowerUsageSamples::count; ++i)
        v.push_back(samples.at(i));
    return v;
}
} // namespace

TEST(APPowerUsageSamples, ANewRingFillsFromTheRight)
{
    struct Case
    {
        int appended;
        double first; // oldest slot
        double last; // newest slot
        int taken;
    };
    // Sample n (counting from 1) has the value n.
    const Case cases[] = {
        {0, -1, -1, 0},
        {1, -1, 1, 1},
        {300, 1, 300, 300},
        {301, 2, 301, 300},
    };
    // With 301 appends the oldest value, 1, is pushed out: slot 0 holds 2 and taken() stays at
    // 300.
    for (const Case &c : cases) {
        APPowerUsageSamples samples;
        for (int n = 1; n <= c.appended; ++n)
            samples.append(n);
        EXPECT_EQ(samples.at(0), c.first) << c.appended;
        EXPECT_EQ(samples.at(kLast), c.last) << c.appended;
        EXPECT_EQ(samples.taken(), c.taken) << c.appended;
    }

    APPowerUsageSamples one;
    one.append(1500);
    const std::vector<double> v = values(one);
    EXPECT_EQ(std::count(v.begin(), v.end(), -1.0), 299) << "every other slot is still a placeholder";
}

TEST(APPowerUsageSamples, TheTopHasTenPercentHeadRoomInSinglePrecision)
{
    APPowerUsageSamples samples;
    samples.append(1500);
    // The expected top adds the largest sample times 0.1f, widened to double, so the result
    // carries float rounding; topText still rounds it to "1650".
    EXPECT_DOUBLE_EQ(samples.top(), 1500.0 * double(0.1f) + 1500.0);
    EXPECT_EQ(samples.topText(), QStringLiteral("1650"));

    // The largest sample is compared as a float: 16777217 is 16777216 there.
    APPowerUsageSamples big;
    big.append(16777217);
    EXPECT_DOUBLE_EQ(big.top(), 16777216.0 * double(0.1f) + 16777216.0);
}

TEST(APPowerUsageSamples, ASpikeHoldsTheTopUntilItScrollsOut)
{
    APPowerUsageSamples samples;
    samples.append(5000);
    // 299 more appends leave the 5000 spike in slot 0, so the top stays at 5500; the next append
    // drops the spike and the top falls to 1100.
    for (int i = 0; i < kLast; ++i)
        samples.append(1000);
    EXPECT_EQ(samples.at(0), 5000);
    EXPECT_EQ(samples.topText(), QStringLiteral("5500"));

    samples.append(1000);
    EXPECT_EQ(samples.topText(), QStringLiteral("1100"));
}

TEST(APPowerUsageSamples, AllZeroKeepsAScaleToDrawOn)
{
    APPowerUsageSamples samples;
    for (int i = 0; i < 3; ++i)
        samples.append(0);
    EXPECT_EQ(samples.top(), 0);
    EXPECT_EQ(samples.topText(), QStringLiteral("0"));
    // With every sample at zero, the top is 0 but scaleLength stays 1 rather than 0. After 0.4 is
    // appended, the top of 0.44 still prints as "0".
    EXPECT_EQ(samples.scaleLength(), 1);

    samples.append(0.4);
    EXPECT_EQ(samples.topText(), QStringLiteral("0"));
    EXPECT_EQ(samples.scaleLength(), 1);
}

TEST(APPowerUsageSamples, AStretchJoinsTheNewestSampleToTheReading)
{
    APPowerUsageSamples samples;
    // The first stretch has no earlier sample to start from, so all three slots get 600. The
    // second runs linearly from 600 to 900, giving 700, 800 and 900. A count of 0 adds nothing,
    // and 10000 is capped at a full ring.
    samples.appendStretch(600, 3);
    EXPECT_EQ(samples.taken(), 3);
    EXPECT_EQ(samples.at(kLast - 2), 600) << "nothing to join to yet: the reading holds";
    EXPECT_EQ(samples.at(kLast - 3), APPowerUsageSamples::placeholder);

    samples.appendStretch(900, 3);
    EXPECT_EQ(samples.at(kLast - 2), 700);
    EXPECT_EQ(samples.at(kLast - 1), 800);
    EXPECT_EQ(samples.at(kLast), 900);

    samples.appendStretch(5, 0);
    EXPECT_EQ(samples.at(kLast), 900) << "no time, no sample";
    samples.appendStretch(100, 10000);
    EXPECT_EQ(samples.taken(), APPowerUsageSamples::count) << "at most a full ring";
    EXPECT_EQ(samples.at(kLast), 100);
}
