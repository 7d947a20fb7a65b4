/*
 * Collects metric families in the order they are started and renders them in the Prometheus text
 * format. sample() always adds to the most recent family, and text() writes each family's HELP and
 * TYPE lines before its samples.
 */
#include "APPrometheusText.h"

#include <QLocale>
#include <cmath>

void APPrometheusText::family(const QString &name, const QString &type, const QString &help)
{
    m_families.append(Family {name, type, help, {}});
}

void APPrometheusText::sample(const Labels &labels, double value)
{
    // A sample needs a family to attach to, so family() must be called first.
    Q_ASSERT(!m_families.isEmpty());
    Family &family = m_families.last();
    QString line = family.name;
    if (!labels.isEmpty()) {
        QStringList pairs;
        // Labels keep the order they are given in; each value is escaped, and names are written as
        // they are.
        for (const auto &[name, labelValue] : labels)
            pairs << name + QStringLiteral("=\"") + escapeLabelValue(labelValue) + QLatin1Char('"');
        line += QLatin1Char('{') + pairs.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    family.samples << line + QLatin1Char(' ') + number(value);
}

QString APPrometheusText::text() const
{
    QString text;
    for (const Family &family : m_families) {
        // A family without samples is omitted entirely, HELP and TYPE lines included.
        if (family.samples.isEmpty())
            continue;
        text += QStringLiteral("# HELP %1 %2\n").arg(family.name, escapeHelp(family.help));
        text += QStringLiteral("# TYPE %1 %2\n").arg(family.name, family.type);
        for (const QString &line : family.samples)
            text += line + QLatin1Char('\n');
    }
    return text;
}

QString APPrometheusText::escapeLabelValue(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('"'))
            escaped += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else
            escaped += c;
    }
    return escaped;
}

// Unlike label values, HELP text keeps its double quotes unescaped.
QString APPrometheusText::escapeHelp(const QString &help)
{
    QString escaped = help;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return escaped;
}

// For example, 0.57 becomes "0.57" and 1 becomes "1".
QString APPrometheusText::number(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("+Inf") : QStringLiteral("-Inf");
    // Never the user's locale: "0,57" is not a number to Prometheus.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
