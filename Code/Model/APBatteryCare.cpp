/*
 * Turns a battery's charge limit, resume threshold and charge behaviour into the short status line
 * the user sees, either from raw values or read straight off an APBattery, and supplies the fixed
 * sentence shown beside the setting.
 */
#include "APBatteryCare.h"

#include "APBattery.h"

QString APBatteryCare::statusText(
    std::optional<int> limit, std::optional<int> start, const QString &behaviour)
{
    // Nothing known at all gives a null string, the header's "no limit to show".
    if (!limit && !start && behaviour.isEmpty())
        return {};
    // A battery told to hold its charge does so whatever the thresholds say.
    if (behaviour == QLatin1String("inhibit-charge"))
        return QStringLiteral("Charging paused");
    if (behaviour == QLatin1String("force-discharge"))
        return QStringLiteral("Discharging on the adapter");
    if (!limit)
        return {};
    // Zero or below, or 100 and up, mean no limit, so a limit of 100 reads "Off", not "On, stops
    // at 100%".
    if (*limit <= 0 || *limit >= kNoLimit)
        return QStringLiteral("Off");
    QString text = QStringLiteral("On, stops at %1%").arg(*limit);
    // The resume point shows only when strictly below the limit: start 75 with limit 80 adds ",
    // resumes below 75%"; start 80 adds nothing.
    if (start && *start > 0 && *start < *limit)
        text += QStringLiteral(", resumes below %1%").arg(*start);
    return text;
}

QString APBatteryCare::statusText(const APBattery &battery)
{
    return statusText(battery.chargeLimit(), battery.chargeLimitStart(), battery.chargeBehaviour());
}

QString APBatteryCare::explanation()
{
    return QStringLiteral("Stopping the charge short of full slows the battery's wear; a laptop that "
                          "stays plugged in keeps more of its capacity over the years.");
}
