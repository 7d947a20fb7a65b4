// Property-list data of any content (XML, binary, anything else) decoded
// into Qt values, as the defaults resource is read.

#include "FuzzCheck.h"
#include "PLPropertyList.h"

#include <QByteArray>
#include <QVariant>
#include <cstdint>

namespace {
// Decoding stops at a depth the decoder sets; the values it hands over are
// plain Qt values all the way down.
int depthOf(const QVariant &value)
{
    int deepest = 0;
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (const QVariant &child : map)
            deepest = std::max(deepest, depthOf(child));
        return deepest + 1;
    }
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        for (const QVariant &child : list)
            deepest = std::max(deepest, depthOf(child));
        return deepest + 1;
    }
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QVariant value = PLPropertyList::decode(bytes);
    fuzzCheck(depthOf(value) <= 66, "decoded values stay within the decoder's depth");
    return 0;
}
