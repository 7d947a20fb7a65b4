#pragma once

#include <QString>
#include <optional>

class APBattery;

// How the battery's charge limit reads to the user, wherever it shows (the
// Health module, the status output).
class APBatteryCare
{
public:
    // The end thresholds the user can choose, in percent; 100 is no limit.
    static constexpr int kLowestLimit = 50;
    static constexpr int kLimitStep = 5;
    static constexpr int kNoLimit = 100;

    // "On, stops at 80%", "On, stops at 80%, resumes below 75%", "Off",
    // "Charging paused"; null when the battery has no limit to show.
    static QString statusText(
        std::optional<int> limit, std::optional<int> start, const QString &behaviour = QString());
    static QString statusText(const APBattery &battery);

    // The one-line explanation beside the setting.
    static QString explanation();
};
