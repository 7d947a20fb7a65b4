#include "PLClock.h"

#include <atomic>
#include <cmath>

namespace {
std::atomic<bool> g_fixed {false};
std::atomic<double> g_fixedSeconds {0.0};
} // namespace

double PLClock::nowSeconds()
{
    if (g_fixed.load())
        return g_fixedSeconds.load();
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

QDateTime PLClock::now()
{
    return QDateTime::fromMSecsSinceEpoch(std::llround(nowSeconds() * 1000.0));
}

void PLClock::setFixedNow(std::optional<double> secondsSince1970)
{
    if (secondsSince1970) {
        g_fixedSeconds.store(*secondsSince1970);
        g_fixed.store(true);
    } else {
        g_fixed.store(false);
    }
}

void PLClock::advance(double seconds)
{
    if (!g_fixed.load())
        setFixedNow(nowSeconds());
    g_fixedSeconds.store(g_fixedSeconds.load() + seconds);
}
