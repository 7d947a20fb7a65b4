#include "MWDictionaryUtilities.h"

#include "PLBundle.h"
#include "PLPropertyList.h"

std::optional<QVariantMap> mw_dictionaryFromPropertyListWithName(const QString &name)
{
    const QString path = PLBundle::pathForResource(name, QStringLiteral("plist"));
    if (path.isNull())
        return std::nullopt;
    return mw_dictionaryFromPropertyListAtPath(path);
}

std::optional<QVariantMap> mw_dictionaryFromPropertyListAtPath(const QString &path)
{
    const QVariant value = PLPropertyList::readFile(path);
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

QVariantMap mw_dictionaryByMergingWithDictionary(const QVariantMap &receiver, const QVariantMap &other)
{
    QVariantMap merged = receiver;
    for (auto it = other.constBegin(); it != other.constEnd(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}
