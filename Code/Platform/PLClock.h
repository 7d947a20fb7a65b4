#pragma once

#include <QDateTime>
#include <optional>

// The one source of "now" for the program. Tests pin it so that nothing has
// to sleep to see time pass.
class PLClock
{
public:
    static QDateTime now();
    // Seconds since 1970-01-01 UTC, with sub-second precision: for what is
    // stored and shown. It jumps when the system clock is set.
    static double nowSeconds();
    // Seconds since an arbitrary start that never jumps: for every duration
    // (elapsed times, throttles, settling). Not comparable across processes.
    static double monotonicSeconds();

    // Pins the wall clock (and, from the first pin, the monotonic clock) for
    // tests; a later pin moves only the wall clock, as setting the system
    // clock does. advance() moves both, as time passing does.
    static void setFixedNow(std::optional<double> secondsSince1970);
    static void advance(double seconds);
};
