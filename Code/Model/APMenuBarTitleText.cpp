/*
 * Works out the status item's text and red flag from a snapshot of the preferences and battery
 * values. `current` gathers those inputs, and `fromInputs` decides the text from them alone.
 * `ap_timeStringWithSeconds` formats a seconds estimate as hours and minutes.
 */
#include "APMenuBarTitleText.h"

#include "APBattery.h"
#include "MWPreferences.h"

#include <cmath>

namespace {
constexpr double kEstimating = -1.0;
constexpr double kOnExternalPower = -2.0;
constexpr double kLowTimeSeconds = 300;
// Held in single precision, so a level of exactly 5 % counts as low.
constexpr double kLowLevel = double(0.05f);
} // namespace

APMenuBarTitleInputs APMenuBarTitleInputs::current(const APBattery &battery, const MWPreferences &preferences)
{
    APMenuBarTitleInputs inputs;
    inputs.showTimeInMenuBar = preferences.showTimeInMenuBar();
    inputs.usePercentages = preferences.usePercentages();
    inputs.redIcon = preferences.redIcon();
    inputs.hasBatteryInstalled = battery.hasBatteryInstalled();
    inputs.chargeLevel = battery.chargeLevel();
    inputs.hasChargeLevel = battery.hasChargeLevel();
    inputs.timeRemainingEstimate = battery.timeRemainingEstimate();
    inputs.isCharging = battery.isCharging();
    return inputs;
}

APMenuBarTitleText APMenuBarTitleText::fromInputs(const APMenuBarTitleInputs &in)
{
    APMenuBarTitleText title;
    if (!in.showTimeInMenuBar || !in.hasBatteryInstalled)
        return title;
    // No figure to show: the icon alone, rather than a red 0 %.
    if (in.usePercentages && !in.hasChargeLevel)
        return title;

    const double t = in.timeRemainingEstimate;
    const bool estimateKnown = t != kOnExternalPower && t != kEstimating;
    // Red applies only on battery with the red-icon setting on. In percent mode it means a level
    // at or below 5 %; otherwise it means a real estimate of at most 300 s. A level of 0.04 is
    // red; an estimate of -1 never is.
    if (!in.isCharging && in.redIcon)
        title.isRed
            = in.usePercentages ? in.chargeLevel <= kLowLevel : (estimateKnown && t <= kLowTimeSeconds);

    if (in.usePercentages)
        title.text = QString::asprintf("%0.0f%%", in.chargeLevel * 100.0);
    else if (t == kOnExternalPower)
        title.text = QString(QChar(0x221E));
    else if (t == kEstimating)
        title.text = QStringLiteral("Calculating...");
    else
        title.text = ap_timeStringWithSeconds(t);
    return title;
}

QString ap_timeStringWithSeconds(double seconds)
{
    if (seconds == 0)
        return QStringLiteral("0");
    // Truncated to whole, unsigned minutes; a negative or absurd estimate
    // must not become undefined behaviour on the way.
    const double wholeMinutes = std::trunc(seconds / 60.0);
    const unsigned long minutesTotal
        = (std::isfinite(wholeMinutes) && wholeMinutes > 0 && wholeMinutes < 1.8e19)
        ? static_cast<unsigned long>(wholeMinutes)
        : 0UL;
    // For 90,000 s, 1,500 minutes gives 25 h and 0 min, so "25:00"; hours above 99 print with as
    // many digits as needed.
    return QString::asprintf("%02ld:%02ld", long(minutesTotal / 60), long(minutesTotal % 60));
}
