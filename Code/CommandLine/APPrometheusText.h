#pragma once

#include <QList>
#include <QString>
#include <utility>

// Writes the Prometheus text exposition format (what node_exporter's
// textfile collector reads): one family per metric name with its HELP and
// TYPE lines, then its samples. A family without samples is left out.
class APPrometheusText
{
public:
    using Labels = QList<std::pair<QString, QString>>;

    // Starts a family; `type` is "gauge" or "counter".
    void family(const QString &name, const QString &type, const QString &help);
    void sample(const Labels &labels, double value);
    void sample(double value) { sample({}, value); }

    QString text() const;

    // A label value with backslash, double quote and line feed escaped.
    static QString escapeLabelValue(const QString &value);
    // HELP text with backslash and line feed escaped.
    static QString escapeHelp(const QString &help);
    // The shortest text that reads back as the same double; NaN and the
    // infinities as the format spells them.
    static QString number(double value);

private:
    struct Family
    {
        QString name;
        QString type;
        QString help;
        QStringList samples;
    };
    QList<Family> m_families;
};
