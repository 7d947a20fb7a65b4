/*
 * Smooths the battery's discharge and charge rates with a time-weighted exponential average and
 * turns them into seconds left or seconds to full. estimate() must see each reading before
 * timeToFull(): only it tracks the external-power flag, restarts the settle window when that flag
 * flips, and ends the window. The two rates keep separate averages and separate last-sample times,
 * and the charge average is dropped whenever the battery is not charging.
 */
#include "PLTimeRemainingEstimator.h"

#include "PLClock.h"

#include <algorithm>
#include <cmath>

void PLTimeRemainingEstimator::restart()
{
    m_smoothedRate.reset();
    m_smoothedChargeRate.reset();
    m_settling = true;
    // The deadline is an absolute clock time, so a window started at t=100 ends at t=130 however
    // often readings come.
    m_settledAt = PLClock::nowSeconds() + kSettleSeconds;
}

double PLTimeRemainingEstimator::estimate(const Sample &sample)
{
    // The first sample only records the flag, so a fresh estimator starts without a settle window.
    // Only a later flip restarts it.
    if (m_externalPower && *m_externalPower != sample.externalPower)
        restart();
    m_externalPower = sample.externalPower;
    if (sample.externalPower)
        return PLTimeRemainingUnlimited;

    const double now = PLClock::nowSeconds();
    if (m_settling) {
        // The first reading at or after the deadline ends settling and is then used normally.
        if (now < m_settledAt)
            return PLTimeRemainingUnknown;
        m_settling = false;
    }
    if (!sample.hasDischargeRate || !std::isfinite(sample.dischargeRate) || sample.dischargeRate <= 0)
        return PLTimeRemainingUnknown;

    if (!m_smoothedRate) {
        m_smoothedRate = sample.dischargeRate;
    } else {
        // Weighted by the time since the last reading, so that readings at
        // uneven intervals (a change report, then the one-second refresh of a
        // graph) count for the span they stand for.
        const double elapsed = std::max(0.0, now - m_lastSampleAt);
        // For example, 60 s since the last reading moves the average about 63% of the way to the
        // new rate, and 1 s moves it about 1.7%.
        const double weight = 1.0 - std::exp(-elapsed / kSmoothingSeconds);
        *m_smoothedRate += weight * (sample.dischargeRate - *m_smoothedRate);
    }
    m_lastSampleAt = now;

    if (!sample.hasChargeLeft)
        return PLTimeRemainingUnknown;
    // For example, 2000 mAh left at a smoothed 1000 mA gives 7200 s. A negative charge is clamped
    // to 0 and gives 0 s.
    const double seconds = std::max(0.0, sample.chargeLeft) / *m_smoothedRate * 3600.0;
    if (!std::isfinite(seconds) || seconds > kLongestEstimate)
        return PLTimeRemainingUnknown;
    return seconds;
}

double PLTimeRemainingEstimator::timeToFull(const Sample &sample)
{
    // A later charge then starts from its first rate instead of an old average.
    if (!sample.externalPower || !sample.charging) {
        m_smoothedChargeRate.reset();
        return PLTimeRemainingUnknown;
    }
    // The driver's figure wins when it is positive and within 48 h, and it skips both the settle
    // window and smoothing.
    if (sample.timeToFullNow && *sample.timeToFullNow > 0
        && double(*sample.timeToFullNow) <= kLongestEstimate)
        return double(*sample.timeToFullNow);
    const double now = PLClock::nowSeconds();
    // The charge rate jumps about just as much after a plug-in.
    if (m_settling && now < m_settledAt)
        return PLTimeRemainingUnknown;
    if (!sample.hasChargeRate || !std::isfinite(sample.chargeRate) || sample.chargeRate <= 0)
        return PLTimeRemainingUnknown;
    if (!m_smoothedChargeRate) {
        m_smoothedChargeRate = sample.chargeRate;
    } else {
        const double elapsed = std::max(0.0, now - m_lastChargeSampleAt);
        const double weight = 1.0 - std::exp(-elapsed / kSmoothingSeconds);
        *m_smoothedChargeRate += weight * (sample.chargeRate - *m_smoothedChargeRate);
    }
    m_lastChargeSampleAt = now;
    if (!sample.hasChargeToFull)
        return PLTimeRemainingUnknown;
    const double seconds = std::max(0.0, sample.chargeToFull) / *m_smoothedChargeRate * 3600.0;
    if (!std::isfinite(seconds) || seconds > kLongestEstimate)
        return PLTimeRemainingUnknown;
    return seconds;
}
