#pragma once

#include "PLPowerSources.h"

#include <optional>

// Seconds of battery time left, from the charge left and a discharge rate
// smoothed over about a minute. Reads the time from PLClock.
//
// PLTimeRemainingUnlimited on external power. PLTimeRemainingUnknown while there is no trustworthy figure: no
// rate or no charge figure, the first half minute after the power was plugged in or out or the
// computer woke (the rate jumps about while the battery settles), and any
// figure above 48 hours (a tiny rate gives absurd spans).
class PLTimeRemainingEstimator
{
public:
    static constexpr double kSmoothingSeconds = 60.0;
    static constexpr double kSettleSeconds = 30.0;
    static constexpr double kLongestEstimate = 48.0 * 3600.0;

    struct Sample
    {
        bool externalPower = false;
        double chargeLeft = 0; // mAh
        bool hasChargeLeft = true;
        double dischargeRate = 0; // mA, positive
        bool hasDischargeRate = false;
    };

    // Takes a reading and answers the estimate at this moment.
    double estimate(const Sample &sample);

    // The computer woke: readings of the next half minute are not trusted.
    void restart();

    std::optional<double> smoothedRate() const { return m_smoothedRate; }

private:
    std::optional<bool> m_externalPower;
    double m_settledAt = 0;
    bool m_settling = false;
    std::optional<double> m_smoothedRate;
    double m_lastSampleAt = 0;
};
