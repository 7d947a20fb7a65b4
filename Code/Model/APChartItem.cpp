/*
 * Keeps a bar's running total as values are added, and gives its seconds back either as plain
 * numbers or as a debug line with the bar's address, ISO date and values.
 */
#include "APChartItem.h"

#include <QStringList>

QList<double> APChartItem::values() const
{
    QList<double> result;
    result.reserve(m_valuesArray.size());
    for (const APChartValue &value : m_valuesArray)
        result << value.value();
    return result;
}

void APChartItem::addValue(double value, const QString &title)
{
    // Only addValue raises the total, so it stays the sum of all values added.
    m_total += value;
    m_valuesArray << APChartValue::valueWithTitle(title, value);
}

QString APChartItem::description() const
{
    QStringList numbers;
    for (const APChartValue &value : m_valuesArray)
        numbers << QString::number(value.value());
    return QStringLiteral("<APChartItem: %1 date=%2, values=(%3)>")
        .arg(QString::asprintf("%p", static_cast<const void *>(this)), m_date.toString(Qt::ISODateWithMs),
            numbers.join(QStringLiteral(", ")));
}
