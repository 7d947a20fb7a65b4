#pragma once

#include <QDateTime>
#include <optional>

// The one source of "now" for the program. Tests pin it so that nothing has
// to sleep to see time pass.
class PLClock
{
public:
    static QDateTime now();
    // Seconds since 1970-01-01 UTC, with sub-second precision.
    static double nowSeconds();

    static void setFixedNow(std::optional<double> secondsSince1970);
    static void advance(double seconds);
};
