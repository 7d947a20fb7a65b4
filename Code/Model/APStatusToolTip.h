#pragma once

#include <QString>

class APBattery;

// The status item's tooltip, from the battery's values. Some panels (LXQt)
// show only the title, so the title alone carries the charge and the time.
struct APStatusToolTipInputs
{
    bool hasBatteryInstalled = false;
    double chargeLevel = 0; // fraction 0…1
    double timeRemainingEstimate = -1; // seconds; -1 estimating, -2 on external power
    bool isCharging = false;
    bool isConnectedToPowerSource = false;
    bool isFullyCharged = false;
    bool hasChargeLevel = true; // false: no figure gives the charge
    double timeToFull = -1; // seconds while charging; negative when unknown

    // The battery's values as they stand now.
    static APStatusToolTipInputs current(const APBattery &battery);
};

struct APStatusToolTip
{
    QString title; // "57% — 2 h 22 min left", "80% — 35 min to full", "Charge unknown — Calculating…"
    QString text; // "Discharging", "Charging\nTime to Full: 35 min"

    static APStatusToolTip fromInputs(const APStatusToolTipInputs &inputs);
};

// A remaining time as people read it outside the panel (the tooltip, the
// command line): "2 h 22 min", "45 min", "1 d 2 h 0 min", "< 1 min".
QString ap_durationText(double seconds);
