#pragma once

#include <QString>

class APBattery;
class MWPreferences;

// The short text beside the status item's icon, worked out from three
// settings and the battery's values. Pure and free of any drawing, so that
// the status item, the command line and the tests all get the same answer.
struct APMenuBarTitleInputs
{
    bool showTimeInMenuBar = false;
    bool usePercentages = false;
    bool redIcon = false;
    bool hasBatteryInstalled = false;
    double chargeLevel = 0; // fraction 0…1
    bool hasChargeLevel = true; // false: no figure gives the charge
    double timeRemainingEstimate = -1; // seconds; -1 estimating, -2 on external power
    bool isCharging = false;

    // The three settings and the battery's values as they stand now.
    static APMenuBarTitleInputs current(const APBattery &battery, const MWPreferences &preferences);
};

struct APMenuBarTitleText
{
    // Empty when no text shows.
    QString text;
    bool isRed = false;

    static APMenuBarTitleText fromInputs(const APMenuBarTitleInputs &inputs);
};

// "02:05" for 7,500 s; "0" for exactly 0; hours are not capped.
QString ap_timeStringWithSeconds(double seconds);
