#include "APPowerUsageSamples.h"

#include <algorithm>
#include <cmath>

namespace {
// The head room is a single-precision tenth on purpose: the scale's figures
// follow from it.
constexpr double kHeadRoom = double(0.1f);
constexpr double kSmallestScale = 1.0;
} // namespace

APPowerUsageSamples::APPowerUsageSamples()
{
    m_ring.fill(placeholder);
}

void APPowerUsageSamples::append(double sample)
{
    m_ring[size_t(m_head)] = sample;
    m_head = (m_head + 1) % count;
    m_taken = std::min(m_taken + 1, count);
}

void APPowerUsageSamples::appendStretch(double sample, int seconds)
{
    seconds = std::min(seconds, count);
    if (seconds <= 0)
        return;
    const double from = m_taken > 0 ? at(count - 1) : sample;
    for (int k = 1; k <= seconds; ++k)
        append(k == seconds ? sample : from + (sample - from) * double(k) / double(seconds));
}

double APPowerUsageSamples::at(int index) const
{
    return m_ring[size_t((m_head + index) % count)];
}

double APPowerUsageSamples::top() const
{
    // The largest sample is found in single precision, the head room added
    // in double: the scale's figures follow from both.
    float largest = float(m_ring.front());
    for (const double sample : m_ring)
        largest = std::max(largest, float(sample));
    const double m = double(largest);
    return m * kHeadRoom + m;
}

QString APPowerUsageSamples::topText() const
{
    const double t = top();
    return QString::number(std::isfinite(t) ? qint64(std::trunc(t)) : 0);
}

double APPowerUsageSamples::scaleLength() const
{
    const double t = top();
    return std::isfinite(t) ? std::max(t, kSmallestScale) : kSmallestScale;
}
