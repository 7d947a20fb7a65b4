/*
 * Returns the real clocks until a test pins them, holding the pin in three separate atomics: a
 * flag, a wall time and a monotonic time. The first pin captures the steady clock, so monotonic
 * time continues from where it was. advance() adds the same step to both pinned values.
 */
#include "PLClock.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace {
std::atomic<bool> g_fixed {false};
std::atomic<double> g_fixedSeconds {0.0};
std::atomic<double> g_fixedMonotonic {0.0};

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

double PLClock::monotonicSeconds()
{
    if (g_fixed.load())
        return g_fixedMonotonic.load();
    return steadySeconds();
}

double PLClock::nowSeconds()
{
    if (g_fixed.load())
        return g_fixedSeconds.load();
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

QDateTime PLClock::now()
{
    // Rounds to the nearest millisecond, so 1.0006 s becomes 1001 ms.
    return QDateTime::fromMSecsSinceEpoch(std::llround(nowSeconds() * 1000.0));
}

void PLClock::setFixedNow(std::optional<double> secondsSince1970)
{
    if (secondsSince1970) {
        if (!g_fixed.load())
            g_fixedMonotonic.store(steadySeconds());
        g_fixedSeconds.store(*secondsSince1970);
        g_fixed.store(true);
    } else {
        g_fixed.store(false);
    }
}

void PLClock::advance(double seconds)
{
    // When the clock is not pinned, advance first pins it at the current real time. advance(5)
    // thus leaves the clock pinned five seconds ahead of the moment of the call.
    if (!g_fixed.load())
        setFixedNow(nowSeconds());
    g_fixedSeconds.store(g_fixedSeconds.load() + seconds);
    g_fixedMonotonic.store(g_fixedMonotonic.load() + seconds);
}
