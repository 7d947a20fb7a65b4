#pragma once

#include <QString>
#include <QVariant>

// Property-list files (XML, binary or OpenStep) decoded into Qt values:
// dictionaries become QVariantMap, arrays QVariantList, integers qint64,
// reals double, booleans bool, strings QString, data QByteArray, dates
// QDateTime.
class PLPropertyList
{
public:
    // The decoded top-level value, or an invalid QVariant when the file
    // cannot be read or decoded.
    static QVariant readFile(const QString &path);
    static QVariant decode(const QByteArray &bytes);
};
