#pragma once

#include <QDateTime>
#include <functional>

class APDateRange;

// Steps through a span at a fixed number of seconds from its start; the end
// is exclusive. Callers pass a positive interval.
class APDateEnumerator
{
public:
    using Block = std::function<void(const QDateTime &date, bool *stop)>;

    static void enumerateFromStartDate(
        const QDateTime &startDate, const QDateTime &endDate, double interval, const Block &block);
    static void enumerateWithDateRange(const APDateRange &range, double interval, const Block &block);
};
