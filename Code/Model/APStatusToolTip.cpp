/*
 * Builds the status item's tooltip from a battery's values. current() copies them into a plain
 * inputs struct, and fromInputs() reads only that struct, never the battery. fromInputs() turns
 * the inputs into a one-line title and a body text, and ap_durationText() formats the seconds they
 * contain as days, hours and minutes in the default locale.
 */
#include "APStatusToolTip.h"

#include "APBattery.h"
#include "PLPowerSources.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

APStatusToolTipInputs APStatusToolTipInputs::current(const APBattery &battery)
{
    APStatusToolTipInputs inputs;
    inputs.hasBatteryInstalled = battery.hasBatteryInstalled();
    inputs.chargeLevel = battery.chargeLevel();
    inputs.hasChargeLevel = battery.hasChargeLevel();
    inputs.timeRemainingEstimate = battery.timeRemainingEstimate();
    inputs.isCharging = battery.isCharging();
    inputs.isConnectedToPowerSource = battery.isConnectedToPowerSource();
    inputs.isFullyCharged = battery.isFullyCharged();
    inputs.timeToFull = battery.timeToFull();
    return inputs;
}

APStatusToolTip APStatusToolTip::fromInputs(const APStatusToolTipInputs &in)
{
    APStatusToolTip tip;
    // With no battery the tooltip gets only a title, and its text stays a null string.
    if (!in.hasBatteryInstalled) {
        tip.title = QStringLiteral("No battery");
        return tip;
    }
    // A battery that gives no figure for its charge is not at 0 %.
    const QString charge = in.hasChargeLevel
        ? QString::number(std::lround(std::clamp(in.chargeLevel, 0.0, 1.0) * 100)) + QLatin1Char('%')
        : QStringLiteral("Charge unknown");
    const QString dash = QStringLiteral(" \u2014 ");
    // The title's cases are tried in order: a known time to full, then unlimited, then unknown,
    // then time left. For example, a charge of 0.574 gives lround(57.4) = 57, shown as "57%".
    const double t = in.timeRemainingEstimate;
    const bool timeToFullKnown
        = in.isCharging && !in.isFullyCharged && in.timeToFull >= 0 && std::isfinite(in.timeToFull);
    // The title alone is all some panels show: while charging it carries
    // the time to full.
    if (timeToFullKnown)
        tip.title = charge + dash + ap_durationText(in.timeToFull) + QStringLiteral(" to full");
    else if (t == PLTimeRemainingUnlimited)
        tip.title = charge + dash + QStringLiteral("on power adapter");
    else if (t < 0 || !std::isfinite(t))
        tip.title = charge + dash + QStringLiteral("Calculating\u2026");
    else
        tip.title = charge + dash + ap_durationText(t) + QStringLiteral(" left");

    // Fully charged wins over charging, and charging wins over being merely plugged in, so a full
    // battery on the adapter reads "Fully charged".
    if (in.isFullyCharged)
        tip.text = QStringLiteral("Fully charged");
    else if (in.isCharging)
        tip.text = timeToFullKnown
            ? QStringLiteral("Charging\nTime to Full: ") + ap_durationText(in.timeToFull)
            : QStringLiteral("Charging");
    else if (in.isConnectedToPowerSource)
        tip.text = QStringLiteral("Not charging");
    else
        tip.text = QStringLiteral("Discharging");
    return tip;
}

// Rounds to whole minutes and splits them. For example, 8520 s is 142 min, which is 0 d, 2 h and
// 22 min, giving "2 h 22 min". 93600 s is 1560 min, which is 1 d, 26 % 24 = 2 h and 0 min, giving
// "1 d 2 h 0 min". The cap of 31,622,400 s is at most 527,040 minutes.
QString ap_durationText(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return QStringLiteral("0 min");
    if (seconds < 60)
        return QStringLiteral("< 1 min");
    // Beyond a year an estimate says nothing; capped, it cannot overflow.
    const qint64 totalMinutes = std::llround(std::min(seconds, 366.0 * 86400) / 60.0);
    const qint64 days = totalMinutes / (24 * 60);
    const qint64 hours = (totalMinutes / 60) % 24;
    const qint64 minutes = totalMinutes % 60;
    const QLocale locale;
    QString text;
    if (days > 0)
        text += locale.toString(days) + QStringLiteral(" d ");
    // Once days are shown, hours are shown even when zero, as in "1 d 0 h 5 min", so the columns
    // stay aligned.
    if (days > 0 || hours > 0)
        text += locale.toString(hours) + QStringLiteral(" h ");
    text += locale.toString(minutes) + QStringLiteral(" min");
    return text;
}
