#pragma once

#include <QDBusArgument>
#include <QDBusVariant>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The wire types of the StatusNotifierItem and com.canonical.dbusmenu
// interfaces, with their marshalling.

// One icon: width, height and ARGB32 pixels in network byte order.
struct PLDBusImage
{
    int width = 0;
    int height = 0;
    QByteArray pixels;

    static PLDBusImage fromImage(const QImage &image);
    QImage toImage() const;
};
using PLDBusImageList = QList<PLDBusImage>;

// (sa(iiay)ss): icon name, icon pixmaps, title, text.
struct PLDBusToolTip
{
    QString iconName;
    PLDBusImageList iconPixmap;
    QString title;
    QString text;
};

// (ia{sv}av): one menu item with its children, each child a variant holding
// the same structure.
struct PLDBusMenuLayoutItem
{
    int id = 0;
    QVariantMap properties;
    QList<PLDBusMenuLayoutItem> children;
};

// (ia{sv}): the properties of one item.
struct PLDBusMenuItem
{
    int id = 0;
    QVariantMap properties;
};
using PLDBusMenuItemList = QList<PLDBusMenuItem>;

// (ias): the properties of one item that were removed.
struct PLDBusMenuItemKeys
{
    int id = 0;
    QStringList properties;
};
using PLDBusMenuItemKeysList = QList<PLDBusMenuItemKeys>;

// (isvu): one event of EventGroup.
struct PLDBusMenuEvent
{
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using PLDBusMenuEventList = QList<PLDBusMenuEvent>;

QDBusArgument &operator<<(QDBusArgument &argument, const PLDBusImage &image);
const QDBusArgument &operator>>(const QDBusArgument &argument, PLDBusImage &image);
QDBusArgument &operator<<(QDBusArgument &argument, const PLDBusToolTip &toolTip);
const QDBusArgument &operator>>(const QDBusArgument &argument, PLDBusToolTip &toolTip);
QDBusArgument &operator<<(QDBusArgument &argument, const PLDBusMenuLayoutItem &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, PLDBusMenuLayoutItem &item);
QDBusArgument &operator<<(QDBusArgument &argument, const PLDBusMenuItem &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, PLDBusMenuItem &item);
QDBusArgument &operator<<(QDBusArgument &argument, const PLDBusMenuItemKeys &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, PLDBusMenuItemKeys &item);
QDBusArgument &operator<<(QDBusArgument &argument, const PLDBusMenuEvent &event);
const QDBusArgument &operator>>(const QDBusArgument &argument, PLDBusMenuEvent &event);

// Registers the types with Qt's meta-type and D-Bus systems; safe to call often.
void pl_registerDBusTypes();

Q_DECLARE_METATYPE(PLDBusImage)
Q_DECLARE_METATYPE(PLDBusToolTip)
Q_DECLARE_METATYPE(PLDBusMenuLayoutItem)
Q_DECLARE_METATYPE(PLDBusMenuItem)
Q_DECLARE_METATYPE(PLDBusMenuItemKeys)
Q_DECLARE_METATYPE(PLDBusMenuEvent)
