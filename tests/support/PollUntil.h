#pragma once

#include <QDeadlineTimer>
#include <QTest>
#include <gtest/gtest.h>

// Runs the event loop until the condition holds or the time is up. Qt's
// QTRY_* macros report to Qt Test, which a GoogleTest program never reads
// (a timeout would pass silently), so these tests poll with this instead and
// assert through GoogleTest.
template <class Condition> bool pollUntil(Condition condition, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

#define POLL_EXPECT_TRUE(condition, timeoutMs)                                                               \
    EXPECT_TRUE(pollUntil([&] { return (condition) ? true : false; }, timeoutMs))                            \
        << "never became true: " #condition

#define POLL_EXPECT_EQ(actual, expected, timeoutMs)                                                          \
    do {                                                                                                     \
        pollUntil([&] { return (actual) == (expected); }, timeoutMs);                                        \
        EXPECT_EQ(actual, expected);                                                                         \
    } while (false)

#define ASSERT_EVENTUALLY_TRUE(condition, timeoutMs)                                                         \
    ASSERT_TRUE(pollUntil([&] { return (condition) ? true : false; }, timeoutMs))                            \
        << "never became true: " #condition

#define ASSERT_EVENTUALLY_EQ(actual, expected, timeoutMs)                                                    \
    do {                                                                                                     \
        pollUntil([&] { return (actual) == (expected); }, timeoutMs);                                        \
        ASSERT_EQ(actual, expected);                                                                         \
    } while (false)
