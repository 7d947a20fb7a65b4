#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// The property-list resource "name.plist" among the app's resources, when it
// exists and holds a dictionary.
std::optional<QVariantMap> mw_dictionaryFromPropertyListWithName(const QString &name);
// Any standard property-list format; none when the file cannot be read or
// decoded, or its top level is not a dictionary.
std::optional<QVariantMap> mw_dictionaryFromPropertyListAtPath(const QString &path);
// All entries of `receiver`, then every entry of `other` over them.
QVariantMap mw_dictionaryByMergingWithDictionary(const QVariantMap &receiver, const QVariantMap &other);
