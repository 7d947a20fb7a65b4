#include "PLPropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <plist/plist.h>

namespace {
// Seconds between 1970-01-01 and 2001-01-01, the property-list epoch.
constexpr qint64 kPlistEpochOffset = 978307200;
constexpr int kMaxDepth = 64;

// libplist hands a key over only as a copy whose length it checks with an
// assertion, which a key holding a zero byte fails and ends the program.
// The key's XML form carries it as it is; a key that does not read back as
// XML text (a zero byte is not XML) is left out.
std::optional<QString> keyText(plist_t keyNode)
{
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(keyNode, &xml, &length);
    if (!xml)
        return std::nullopt;
    QXmlStreamReader reader(QByteArray(xml, qsizetype(length)));
    plist_to_xml_free(xml);
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("key")) {
            const QString text = reader.readElementText();
            if (reader.hasError())
                return std::nullopt;
            return text;
        }
    }
    return std::nullopt;
}

QVariant toVariant(plist_t node, int depth)
{
    if (!node || depth > kMaxDepth)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return bool(value);
    }
    case PLIST_UINT: {
        // libplist keeps negative integers as their two's complement.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return qint64(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_STRING: {
        // Asking for a copy stops the program when the string holds a zero
        // byte (libplist checks its length with an assertion); the buffer
        // and its length are safe.
        uint64_t length = 0;
        const char *value = plist_get_string_ptr(node, &length);
        if (!value || length > uint64_t(std::numeric_limits<int>::max()))
            return QString();
        return QString::fromUtf8(value, qsizetype(length));
    }
    case PLIST_KEY:
        return keyText(node).value_or(QString());
    case PLIST_DATA: {
        char *value = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &value, &length);
        const QByteArray bytes = (value && length <= uint64_t(std::numeric_limits<int>::max()))
            ? QByteArray(value, qsizetype(length))
            : QByteArray();
        std::free(value);
        return bytes;
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        return QDateTime::fromMSecsSinceEpoch(
            (qint64(seconds) + kPlistEpochOffset) * 1000 + microseconds / 1000, Qt::UTC);
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i)
            list.append(toVariant(plist_array_get_item(node, i), depth + 1));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (!iter)
            return map;
        for (;;) {
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, nullptr, &value);
            if (!value)
                break;
            if (const std::optional<QString> key = keyText(plist_dict_item_get_key(value)))
                map.insert(*key, toVariant(value, depth + 1));
        }
        std::free(iter);
        return map;
    }
    default:
        return {};
    }
}
} // namespace

QVariant PLPropertyList::decode(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int32_t>::max())
        return {};
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root)
        return {};
    std::unique_ptr<void, decltype(&plist_free)> owner(root, &plist_free);
    return toVariant(root, 0);
}

QVariant PLPropertyList::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode(file.readAll());
}
