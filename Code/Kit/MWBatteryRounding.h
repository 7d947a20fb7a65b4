#pragma once

// Snaps a charge percentage to the steps that the notification settings
// offer: 1, 5, 10, 20 … 90, 99. Ties go to the larger step.
double mw_nearestBatteryValue(double value);
