/*
 * Hands each moment of a span, taken in fixed steps of seconds, to a block that may stop the walk.
 */
#include "APDateEnumerator.h"

#include "APDateRange.h"

#include <cmath>

void APDateEnumerator::enumerateFromStartDate(
    const QDateTime &startDate, const QDateTime &endDate, double interval, const Block &block)
{
    if (!startDate.isValid() || !endDate.isValid() || !(interval > 0))
        return;
    double t = double(startDate.toMSecsSinceEpoch()) / 1000.0;
    const double e = double(endDate.toMSecsSinceEpoch()) / 1000.0;
    bool stop = false;
    // From 0 s to 10 s by 4 the block sees 0, 4 and 8, since 12 is past the end.
    while (t < e && !stop) {
        block(QDateTime::fromMSecsSinceEpoch(std::llround(t * 1000.0)), &stop);
        t += interval;
    }
}

void APDateEnumerator::enumerateWithDateRange(const APDateRange &range, double interval, const Block &block)
{
    enumerateFromStartDate(range.startDate(), range.endDate(), interval, block);
}
