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
//
// Hosts cache what they read. A changed item (label, enabled, visible, check
// state) is announced with its new values in ItemsPropertiesUpdated; some
// hosts read properties once and never again on LayoutUpdated alone. The
// revision changes only when items are added or removed, and GetLayout
// answers with the revision of the layout it returns.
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
    void itemsPropertiesUpdated(const PLDBusMenuItemList &updated, const PLDBusMenuItemKeysList &removed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int idForAction(QAction *action);
    QAction *actionForId(int id) const;
    QMenu *menuForId(int id) const;
    static QVariantMap allPropertiesFor(QAction *action);
    static QVariantMap chosen(const QVariantMap &all, const QStringList &names);
    // The properties as a host has now read them, remembered to tell it
    // later exactly what changed.
    QVariantMap publishedPropertiesFor(int id);
    PLDBusMenuLayoutItem layoutFor(int id, QMenu *menu, int depth, const QStringList &names);
    void watchMenu(QMenu *menu);
    void layoutChanged();
    void propertiesChanged();
    void scheduleUpdate();
    // Sends what changed since the hosts last read it; true when anything was sent.
    bool sendUpdates();

    QDBusConnection m_bus;
    QString m_objectPath;
    QPointer<QMenu> m_menu;
    QHash<QAction *, int> m_ids;
    QHash<int, QPointer<QAction>> m_actions;
    int m_nextId = 1;
    QHash<int, QVariantMap> m_published;
    uint m_revision = 1;
    bool m_updateQueued = false;
    bool m_layoutChanged = false;
    bool m_propertiesChanged = false;
};
