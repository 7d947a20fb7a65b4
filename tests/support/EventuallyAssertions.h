#pragma once

#include <QTest>
#include <gtest/gtest.h>

// Waits, turning the event loop, until a condition holds, then asserts it
// through GoogleTest. (Qt's QTRY_* macros report to Qt Test, which does not
// run here, so a failed wait would pass unnoticed.)
#define ASSERT_EVENTUALLY_TRUE(condition, timeoutMs)                                                         \
    do {                                                                                                     \
        (void)QTest::qWaitFor([&] { return bool(condition); }, (timeoutMs));                                 \
        ASSERT_TRUE(condition) << "still false after " << (timeoutMs) << " ms: " #condition;                 \
    } while (false)

#define ASSERT_EVENTUALLY_EQ(actual, expected, timeoutMs)                                                    \
    do {                                                                                                     \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, (timeoutMs));                          \
        ASSERT_EQ(actual, expected) << "after waiting " << (timeoutMs) << " ms";                             \
    } while (false)
