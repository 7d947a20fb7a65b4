/*
 * Answers whether keys are present in a battery controller's property table, and turns a value
 * into JSON null when its key is absent, so a missing figure reads as unknown rather than 0.
 */
#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariantMap>
#include <algorithm>
#include <initializer_list>

// What the battery controller's table says, and whether it says it at all.
class APKnownProperties
{
public:
    explicit APKnownProperties(const QVariantMap &properties)
        : m_properties(properties)
    { }

    bool has(const QString &key) const { return m_properties.contains(key); }
    bool hasAll(std::initializer_list<QString> keys) const
    {
        return std::all_of(keys.begin(), keys.end(), [this](const QString &key) { return has(key); });
    }
    // The caller supplies the value itself; only whether the key is present decides between that
    // value and null.
    QJsonValue number(const QString &key, double value) const
    {
        return has(key) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
    }
    QJsonValue integer(const QString &key, qint64 value) const
    {
        return has(key) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
    }
    // A missing key gives an invalid QVariant, which converts to 0, so callers check has() first
    // when 0 would mislead.
    qint64 value(const QString &key) const { return m_properties.value(key).toLongLong(); }

private:
    QVariantMap m_properties;
};
