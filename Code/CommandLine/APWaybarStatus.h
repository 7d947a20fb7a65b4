#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

class APBattery;
class MWPreferences;

// One line for a status bar in waybar's custom-module format: the panel
// text, the panel tooltip, a class for styling and the charge in percent.
// The keys and the class names are a stable interface (see the README).
struct APWaybarStatus
{
    // The charge at or below which the battery counts as critical: where the
    // low-battery warning speaks.
    static constexpr double kCriticalPercent = 5;
    // "low" starts at the battery-level notification's amount (20 % unless
    // the user chose another).
    static constexpr double kDefaultLowPercent = 20;

    QString text; // the panel text; empty when the panel shows none
    QString tooltip; // "57% — 2 h 8 min left\nDischarging"
    // "charging", "discharging", "full", "low", "critical"; "unknown" without
    // a battery or a charge figure.
    QString className;
    std::optional<int> percentage; // none when unknown

    static APWaybarStatus current(const APBattery &battery, const MWPreferences &preferences);
    // The percentage at or below which a discharging battery is "low".
    static double lowPercent(const MWPreferences &preferences);

    QJsonObject toJson() const;
    // The compact JSON object and a newline.
    QByteArray line() const;

    // What a bar shows: a new line is worth printing only when this changes.
    bool showsSameAs(const APWaybarStatus &other) const
    {
        return text == other.text && className == other.className;
    }
};
