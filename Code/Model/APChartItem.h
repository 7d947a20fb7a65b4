#pragma once

#include "APChartValue.h"

#include <QDateTime>
#include <QList>

// One bar of the power history: a date inside its bucket and the titled
// durations in the order they were added. Plain data, free to cross threads.
class APChartItem
{
public:
    APChartItem() = default;
    explicit APChartItem(const QDateTime &date)
        : m_date(date)
    { }

    QDateTime date() const { return m_date; }
    void setDate(const QDateTime &date) { m_date = date; }
    double total() const { return m_total; }
    const QList<APChartValue> &valuesArray() const { return m_valuesArray; }
    // The seconds of each value, in order.
    QList<double> values() const;

    void addValue(double value, const QString &title);
    // "<APChartItem: 0x… date=…, values=(60, 0, 0)>"
    QString description() const;

    bool operator==(const APChartItem &) const = default;

private:
    QDateTime m_date;
    double m_total = 0;
    QList<APChartValue> m_valuesArray;
};
