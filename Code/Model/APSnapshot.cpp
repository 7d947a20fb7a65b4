/*
 * Converts the stored seconds-since-1970 date to and from QDateTime, rounding to whole
 * milliseconds.
 */
#include "APSnapshot.h"

#include <cmath>

QDateTime APSnapshot::dateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(std::llround(date * 1000.0));
}

void APSnapshot::setDateTime(const QDateTime &dateTime)
{
    date = double(dateTime.toMSecsSinceEpoch()) / 1000.0;
}
