#pragma once

#include "PLPowerSources.h"

#include <optional>

// Seconds of battery time left, from the charge left and a discharge rate
// smoothed over about a minute; and while charging the time to full, from
// the driver's own figure or else the charge missing and the charge rate,
// smoothed the same way. Reads the time from PLClock.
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
        bool charging = false;
        double chargeToFull = 0; // mAh
        bool hasChargeToFull = false;
        double chargeRate = 0; // mA, positive
        bool hasChargeRate = false;
        std::optional<qint64> timeToFullNow; // seconds, the driver's
    };

    // Takes a reading and answers the estimate at this moment.
    double estimate(const Sample &sample);
    // Takes the same reading, after estimate(), and answers the seconds to
    // full: PLTimeRemainingUnknown unless charging with a trustworthy figure.
    double timeToFull(const Sample &sample);

    // The computer woke: readings of the next half minute are not trusted.
    void restart();

    std::optional<double> smoothedRate() const { return m_smoothedRate; }

private:
    std::optional<bool> m_externalPower;
    double m_settledAt = 0;
    bool m_settling = false;
    std::optional<double> m_smoothedRate;
    double m_lastSampleAt = 0;
    std::optional<double> m_smoothedChargeRate;
    double m_lastChargeSampleAt = 0;
};
