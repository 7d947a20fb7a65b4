#include "MWDictionaryUtilities.h"

// Copies receiver and inserts each entry of other, so on a shared key other's value wins; neither
// argument changes.
QVariantMap mw_dictionaryByMergingWithDictionary(const QVariantMap &receiver, const QVariantMap &other)
{
    QVariantMap merged = receiver;
    for (auto it = other.constBegin(); it != other.constEnd(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}
