/*
 * Turns the battery and the settings into one waybar status. The panel text and tooltip come from
 * the same builders the panel uses. The class comes from the charging state and two thresholds,
 * and the percentage from the charge level. line() serializes the status as compact JSON followed
 * by a newline, which a bar reads one line at a time.
 */
#include "APWaybarStatus.h"

#include "APBattery.h"
#include "APMenuBarTitleText.h"
#include "APStatusToolTip.h"
#include "MWBatteryRounding.h"
#include "MWPreferences.h"

#include <QJsonDocument>
#include <cmath>

double APWaybarStatus::lowPercent(const MWPreferences &preferences)
{
    // Reads the Battery notification's level-amount. A value that is missing, not a number, not
    // finite, at most 0 or above 100 falls back to kDefaultLowPercent.
    const QVariant amount = preferences.notifications()
                                .value(QStringLiteral("Battery"))
                                .toMap()
                                .value(QStringLiteral("level-amount"));
    bool ok = false;
    const double percent = amount.toDouble(&ok);
    if (!ok || !std::isfinite(percent) || percent <= 0 || percent > 100)
        return kDefaultLowPercent;
    // The settings offer steps (1, 5, 10 … 99); a hand-written value reads
    // as the step the notification would use.
    return mw_nearestBatteryValue(percent);
}

APWaybarStatus APWaybarStatus::current(const APBattery &battery, const MWPreferences &preferences)
{
    APWaybarStatus status;
    status.text = APMenuBarTitleText::fromInputs(APMenuBarTitleInputs::current(battery, preferences)).text;
    const APStatusToolTip tip = APStatusToolTip::fromInputs(APStatusToolTipInputs::current(battery));
    status.tooltip = tip.text.isEmpty() ? tip.title : tip.title + QLatin1Char('\n') + tip.text;

    // Without a battery or a charge figure there is no percentage and the class is "unknown". The
    // one exception is an installed battery that is charging, which still reads "charging".
    if (!battery.hasBatteryInstalled() || !battery.hasChargeLevel()) {
        status.className = QStringLiteral("unknown");
        if (battery.hasBatteryInstalled() && battery.isCharging())
            status.className = QStringLiteral("charging");
        return status;
    }
    // Whole percent, as the panel shows it; 0.57 × 100 must not become 56.
    const double percent = std::round(battery.chargeLevel() * 100.0 * 1e9) / 1e9;
    // The cleaned fraction-times-100, not the rounded integer, is what the thresholds below
    // compare against. The clamp keeps the shown percentage within 0–100.
    status.percentage = int(std::lround(std::clamp(percent, 0.0, 100.0)));
    // The order decides the class. Charging beats everything, then adapter or full, and only a
    // battery running on its own can be "critical" or "low". With default settings, 15%
    // discharging is "low" and 4% is "critical".
    if (battery.isCharging())
        status.className = QStringLiteral("charging");
    else if (battery.isConnectedToPowerSource() || battery.isFullyCharged())
        // On the adapter and not charging: full, or held at its limit.
        status.className = QStringLiteral("full");
    else if (percent <= kCriticalPercent)
        status.className = QStringLiteral("critical");
    else if (percent <= lowPercent(preferences))
        status.className = QStringLiteral("low");
    else
        status.className = QStringLiteral("discharging");
    return status;
}

QJsonObject APWaybarStatus::toJson() const
{
    // "alt" and "class" carry the same name. A missing percentage becomes JSON null, so the key is
    // always present.
    return QJsonObject {
        {QStringLiteral("text"), text},
        // waybar picks an icon by "alt" ("format-icons": {"charging": …}).
        {QStringLiteral("alt"), className},
        {QStringLiteral("tooltip"), tooltip},
        {QStringLiteral("class"), className},
        {QStringLiteral("percentage"), percentage ? QJsonValue(*percentage) : QJsonValue()},
    };
}

QByteArray APWaybarStatus::line() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact) + '\n';
}
