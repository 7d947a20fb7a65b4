#include "MWDictionaryUtilities.h"

#include "PLBundle.h"
#include "PLPropertyList.h"

// Apart from the rest, so that a program that only merges dictionaries
// (the command line) never links the property-list reader.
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
