#include "APStatusToolTip.h"

#include <algorithm>
#include <cmath>

APStatusToolTip APStatusToolTip::fromInputs(const APStatusToolTipInputs &in)
{
    APStatusToolTip tip;
    if (!in.hasBatteryInstalled) {
        tip.title = QStringLiteral("No battery");
        return tip;
    }
    const QString charge
        = QString::number(std::lround(std::clamp(in.chargeLevel, 0.0, 1.0) * 100)) + QLatin1Char('%');
    const QString dash = QStringLiteral(" \u2014 ");
    const double t = in.timeRemainingEstimate;
    if (t == -2.0)
        tip.title = charge + dash + QStringLiteral("on power adapter");
    else if (t < 0 || !std::isfinite(t))
        tip.title = charge + dash + QStringLiteral("Calculating\u2026");
    else
        tip.title = charge + dash + ap_durationText(t) + QStringLiteral(" left");

    if (in.isFullyCharged)
        tip.text = QStringLiteral("Fully charged");
    else if (in.isCharging)
        tip.text = QStringLiteral("Charging");
    else if (in.isConnectedToPowerSource)
        tip.text = QStringLiteral("Not charging");
    else
        tip.text = QStringLiteral("Discharging");
    return tip;
}

QString ap_durationText(double seconds)
{
    // Beyond a year an estimate says nothing; it is capped rather than overflowed.
    const double capped = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 366.0 * 86400) : 0;
    const long minutes = long(capped / 60);
    const long hours = minutes / 60;
    const long rest = minutes % 60;
    if (hours == 0)
        return QStringLiteral("%1 min").arg(rest);
    if (rest == 0)
        return QStringLiteral("%1 h").arg(hours);
    return QStringLiteral("%1 h %2 min").arg(hours).arg(rest);
}
