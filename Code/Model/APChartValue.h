#pragma once

#include <QString>

// One titled duration of a chart bar, in seconds.
class APChartValue
{
public:
    APChartValue() = default;
    APChartValue(const QString &title, double value)
        : m_title(title)
        , m_value(value)
    { }
    static APChartValue valueWithTitle(const QString &title, double value)
    {
        return APChartValue(title, value);
    }

    QString title() const { return m_title; }
    double value() const { return m_value; }
    // "<APChartValue: 0x… title=Battery, value=60>"
    QString description() const;

    bool operator==(const APChartValue &) const = default;

private:
    QString m_title;
    double m_value = 0;
};
