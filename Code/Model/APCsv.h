#pragma once

#include <QString>
#include <QStringList>

// Comma-separated values as RFC 4180 writes them: CRLF line ends, and a
// field that holds a comma, a quote or a line break quoted with its quotes
// doubled, so spreadsheets read every field back as it was.
namespace APCsv {

QString field(const QString &value);
QString row(const QStringList &fields);
QString number(double value);

} // namespace APCsv
