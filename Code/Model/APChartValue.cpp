/*
 * Describes one titled value as a debug line with its address.
 */
#include "APChartValue.h"

QString APChartValue::description() const
{
    return QStringLiteral("<APChartValue: %1 title=%2, value=%3>")
        .arg(QString::asprintf("%p", static_cast<const void *>(this)), m_title)
        .arg(m_value);
}
