/*
 * Converts images, tooltips, menu layouts, item property sets and events to and from their D-Bus
 * structures. Each type has a streaming pair that writes and reads the fields in the same order.
 * pl_registerDBusTypes must run before any of them crosses the bus, because Qt D-Bus finds the
 * operators through the meta-type system.
 */
#include "PLDBusTypes.h"

#include <QDBusMetaType>
#include <QtEndian>

PLDBusImage PLDBusImage::fromImage(const QImage &image)
{
    // Converting first means any input format yields 32-bit 0xAARRGGBB words per pixel.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    PLDBusImage out;
    out.width = argb.width();
    out.height = argb.height();
    // The byte count is computed in qsizetype so that large width×height products do not overflow
    // int.
    out.pixels.resize(qsizetype(out.width) * out.height * 4);
    auto *target = reinterpret_cast<uchar *>(out.pixels.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Example: the pixel 0xFF102030 is stored as the bytes FF 10 20 30, alpha first
            // whatever the host's byte order.
            qToBigEndian<quint32>(line[x], target);
            target += 4;
        }
    }
    return out;
}

QImage PLDBusImage::toImage() const
{
    // Non-positive sizes or a buffer shorter than width×height×4 give a null image; extra trailing
    // bytes are ignored. Example: a 2×2 image needs at least 16 bytes.
    if (width <= 0 || height <= 0 || pixels.size() < qsizetype(width) * height * 4)
        return {};
    QImage image(width, height, QImage::Format_ARGB32);
    const auto *source = reinterpret_cast<const uchar *>(pixels.constData());
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // This reverses fromImage: four bytes in network order become one 0xAARRGGBB word.
            line[x] = qFromBigEndian<quint32>(source);
            source += 4;
        }
    }
    return image;
}

QDBusArgument &operator<<(QDBusArgument &argument, const PLDBusImage &image)
{
    argument.beginStructure();
    argument << image.width << image.height << image.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PLDBusImage &image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.pixels;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const PLDBusToolTip &toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.iconPixmap << toolTip.title << toolTip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PLDBusToolTip &toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.iconPixmap >> toolTip.title >> toolTip.text;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const PLDBusMenuLayoutItem &item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    // Children go out as an array of variants, each wrapping a whole layout item. Each child
    // recurses back into this operator, so the full subtree is written.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const PLDBusMenuLayoutItem &child : item.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PLDBusMenuLayoutItem &item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    // Existing children are cleared so a reused item does not keep entries from an earlier read.
    argument.beginArray();
    item.children.clear();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        const QVariant value = child.variant();
        // A child read from the wire arrives as an undecoded QDBusArgument and needs qdbus_cast. A
        // child from a local peer may already hold the typed value.
        if (value.canConvert<QDBusArgument>())
            item.children << qdbus_cast<PLDBusMenuLayoutItem>(value.value<QDBusArgument>());
        else
            item.children << value.value<PLDBusMenuLayoutItem>();
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const PLDBusMenuItem &item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PLDBusMenuItem &item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const PLDBusMenuItemKeys &item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PLDBusMenuItemKeys &item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const PLDBusMenuEvent &event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PLDBusMenuEvent &event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

void pl_registerDBusTypes()
{
    // A function-local static runs its initializer once, even with concurrent first calls, so
    // repeated calls cost nothing.
    static const bool registered = [] {
        qDBusRegisterMetaType<PLDBusImage>();
        qDBusRegisterMetaType<PLDBusImageList>();
        qDBusRegisterMetaType<PLDBusToolTip>();
        qDBusRegisterMetaType<PLDBusMenuLayoutItem>();
        qDBusRegisterMetaType<PLDBusMenuItem>();
        qDBusRegisterMetaType<PLDBusMenuItemList>();
        qDBusRegisterMetaType<PLDBusMenuItemKeys>();
        qDBusRegisterMetaType<PLDBusMenuItemKeysList>();
        qDBusRegisterMetaType<PLDBusMenuEvent>();
        qDBusRegisterMetaType<PLDBusMenuEventList>();
        // Qt D-Bus finds an adaptor slot's argument types by the names
        // written in its signature: an alias not registered under its own
        // name makes the method invisible (EventGroup answered UnknownMethod).
        qRegisterMetaType<PLDBusImageList>("PLDBusImageList");
        qRegisterMetaType<PLDBusMenuItemList>("PLDBusMenuItemList");
        qRegisterMetaType<PLDBusMenuItemKeysList>("PLDBusMenuItemKeysList");
        qRegisterMetaType<PLDBusMenuEventList>("PLDBusMenuEventList");
        return true;
    }();
    (void)registered;
}
