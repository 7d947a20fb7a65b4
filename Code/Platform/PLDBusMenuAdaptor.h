/*
 * Declares the D-Bus face of a menu exporter. Its properties are fixed values or the layout
 * direction, its slots carry the interface's method names, and its signals go out to menu clients.
 */
#pragma once

#include "PLDBusTypes.h"

#include <QDBusAbstractAdaptor>

class PLDBusMenuExporter;

// The com.canonical.dbusmenu interface of a PLDBusMenuExporter.
class PLDBusMenuAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    // The exporter becomes the adaptor's parent, so the adaptor lives and dies with it.
    explicit PLDBusMenuAdaptor(PLDBusMenuExporter *exporter);

    // Fixed answers: version 3, status "normal" and an empty icon theme path.
    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public Q_SLOTS:
    uint GetLayout(
        int parentId, int recursionDepth, const QStringList &propertyNames, PLDBusMenuLayoutItem &layout);
    PLDBusMenuItemList GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames);
    QDBusVariant GetProperty(int id, const QString &name);
    void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    QList<int> EventGroup(const PLDBusMenuEventList &events);
    bool AboutToShow(int id);
    // idErrors is a non-const reference, which Qt exports as a second output argument after the
    // returned list.
    QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors);

Q_SIGNALS:
    // Only LayoutUpdated is wired up in the constructor; nothing in the adaptor itself emits this
    // signal or ItemActivationRequested.
    void ItemsPropertiesUpdated(
        const PLDBusMenuItemList &updatedProps, const PLDBusMenuItemKeysList &removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    PLDBusMenuExporter *m_exporter;
};
