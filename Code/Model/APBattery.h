#pragma once

#include <QString>

// The battery model. (The readings, the delegate and the change
// notification arrive with the power-supply layer.)
class APBattery
{
public:
    // "1d 1h 0m" for 1,500 minutes, "1h 30m" for 90, "0" for exactly 0.
    static QString timeStringWithMinutes(double minutes);
};
