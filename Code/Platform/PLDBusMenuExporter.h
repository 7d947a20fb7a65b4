#pragma once

#include "PLDBusTypes.h"

#include <QDBusConnection>
#include <QHash>
#include <QMenu>
#include <QObject>
#include <QPointer>

class QAction;

// Publishes a QMenu as com.canonical.dbusmenu, the way panels that open menus
// themselves (GNOME's AppIndicator extension, KDE Plasma) read it. Items get
// stable ids; clicks come back as triggered actions.
class PLDBusMenuExporter : public QObject
{
    Q_OBJECT

public:
    PLDBusMenuExporter(const QDBusConnection &bus, const QString &objectPath, QObject *parent = nullptr);
    ~PLDBusMenuExporter() override;

    QString objectPath() const { return m_objectPath; }
    void setMenu(QMenu *menu);
    QMenu *menu() const { return m_menu; }
    uint revision() const { return m_revision; }

    // The com.canonical.dbusmenu calls, as the adaptor forwards them.
    uint getLayout(
        int parentId, int recursionDepth, const QStringList &propertyNames, PLDBusMenuLayoutItem &layout);
    PLDBusMenuItemList getGroupProperties(const QList<int> &ids, const QStringList &propertyNames);
    QDBusVariant getProperty(int id, const QString &name);
    // False for an unknown id.
    bool event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    bool aboutToShow(int id);
    bool hasItem(int id) const { return id == 0 || actionForId(id); }

    // A label in dbusmenu's mnemonic form: "&Quit" → "_Quit".
    static QString mnemonicLabel(const QString &text);

Q_SIGNALS:
    void menuOpened();
    void menuClosed();
    void layoutUpdated(uint revision, int parentId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int idForAction(QAction *action);
    QAction *actionForId(int id) const;
    QMenu *menuForId(int id) const;
    QVariantMap propertiesFor(QAction *action, const QStringList &names) const;
    PLDBusMenuLayoutItem layoutFor(int id, QMenu *menu, int depth, const QStringList &names);
    void watchMenu(QMenu *menu);
    void invalidate();

    QDBusConnection m_bus;
    QString m_objectPath;
    QPointer<QMenu> m_menu;
    QHash<QAction *, int> m_ids;
    QHash<int, QPointer<QAction>> m_actions;
    int m_nextId = 1;
    uint m_revision = 1;
    bool m_updateQueued = false;
};
