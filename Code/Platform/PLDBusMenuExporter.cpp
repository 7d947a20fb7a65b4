/*
 * Publishes a QMenu tree over D-Bus in the dbusmenu form, through an adaptor that forwards its
 * calls here. The exporter watches the root menu and every submenu with an event filter. Any
 * added, changed or removed action bumps the revision once per event-loop turn and emits
 * layoutUpdated. Actions get integer ids lazily, as layouts are built, and keep them until
 * destroyed. Id 0 always stands for the root menu. Hosts then read layouts and properties by id,
 * and send clicks and open/close events back by id.
 */
#include "PLDBusMenuExporter.h"

#include "PLDBusMenuAdaptor.h"

#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QEvent>
#include <QMenu>

PLDBusMenuExporter::PLDBusMenuExporter(const QDBusConnection &bus, const QString &objectPath, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_objectPath(objectPath)
{
    // Types must be registered before the adaptor exists, because its slot signatures name them.
    pl_registerDBusTypes();
    new PLDBusMenuAdaptor(this);
    // ExportAdaptors publishes the adaptor created just above, not this object's own slots.
    m_bus.registerObject(m_objectPath, this, QDBusConnection::ExportAdaptors);
}

PLDBusMenuExporter::~PLDBusMenuExporter()
{
    m_bus.unregisterObject(m_objectPath);
}

void PLDBusMenuExporter::setMenu(QMenu *menu)
{
    if (m_menu == menu)
        return;
    if (m_menu)
        m_menu->removeEventFilter(this);
    m_menu = menu;
    // m_nextId is not reset, so ids handed out for the previous menu are never reused for the new
    // one.
    m_ids.clear();
    m_actions.clear();
    if (m_menu)
        watchMenu(m_menu);
    invalidate();
}

void PLDBusMenuExporter::watchMenu(QMenu *menu)
{
    // Submenus are watched recursively because their action events do not reach the root menu's
    // filter.
    menu->installEventFilter(this);
    for (QAction *action : menu->actions())
        if (action->menu())
            watchMenu(action->menu());
}

bool PLDBusMenuExporter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ActionAdded:
        // A submenu attached with the new action must be watched too, or later changes inside it
        // would go unannounced.
        if (auto *added = static_cast<QActionEvent *>(event)->action(); added && added->menu())
            watchMenu(added->menu());
        invalidate();
        break;
    case QEvent::ActionChanged:
    case QEvent::ActionRemoved:
        invalidate();
        break;
    default:
        break;
    }
    // The event is never consumed; the menu still handles it normally.
    return QObject::eventFilter(watched, event);
}

void PLDBusMenuExporter::invalidate()
{
    // Many changes in one turn of the event loop make one layout update.
    if (m_updateQueued)
        return;
    // The flag is cleared inside the queued call, so a change made after the emit queues a fresh
    // update.
    m_updateQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_updateQueued = false;
            ++m_revision;
            Q_EMIT layoutUpdated(m_revision, 0);
        },
        Qt::QueuedConnection);
}

int PLDBusMenuExporter::idForAction(QAction *action)
{
    // Ids start at 1, leaving 0 for the root, and grow without reuse. Asking twice for the same
    // action returns its first id.
    auto it = m_ids.constFind(action);
    if (it != m_ids.constEnd())
        return *it;
    const int id = m_nextId++;
    m_ids.insert(action, id);
    m_actions.insert(id, action);
    // When the action dies, both maps drop it. The pointer is only used as a hash key here and is
    // never dereferenced.
    connect(action, &QObject::destroyed, this, [this, action, id] {
        m_ids.remove(action);
        m_actions.remove(id);
    });
    return id;
}

QAction *PLDBusMenuExporter::actionForId(int id) const
{
    // A destroyed action leaves a null QPointer, so a stale id yields nullptr.
    return m_actions.value(id).data();
}

QMenu *PLDBusMenuExporter::menuForId(int id) const
{
    if (id == 0)
        return m_menu;
    QAction *action = actionForId(id);
    return action ? action->menu() : nullptr;
}

// Example trace: "&&Save & Quit_now" becomes "&Save _ Quit__now". A doubled ampersand becomes one
// literal ampersand, a single one becomes the mnemonic underscore, and a literal underscore is
// doubled so the host doesn't read it as a mnemonic.
QString PLDBusMenuExporter::mnemonicLabel(const QString &text)
{
    QString label;
    label.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                label += QLatin1Char('&');
                ++i;
            } else {
                label += QLatin1Char('_');
            }
        } else if (c == QLatin1Char('_')) {
            label += QStringLiteral("__");
        } else {
            label += c;
        }
    }
    return label;
}

QVariantMap PLDBusMenuExporter::propertiesFor(QAction *action, const QStringList &names) const
{
    QVariantMap all;
    // A null action means the root, which only declares that it has children.
    if (!action) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (action->isSeparator()) {
        all.insert(QStringLiteral("type"), QStringLiteral("separator"));
        all.insert(QStringLiteral("visible"), action->isVisible());
    } else {
        all.insert(QStringLiteral("label"), mnemonicLabel(action->text()));
        all.insert(QStringLiteral("enabled"), action->isEnabled());
        all.insert(QStringLiteral("visible"), action->isVisible());
        if (action->isCheckable()) {
            const bool radio = action->actionGroup() && action->actionGroup()->isExclusive();
            all.insert(
                QStringLiteral("toggle-type"), radio ? QStringLiteral("radio") : QStringLiteral("checkmark"));
            all.insert(QStringLiteral("toggle-state"), action->isChecked() ? 1 : 0);
        }
        if (action->menu())
            all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    }
    // An empty name list means every property.
    if (names.isEmpty())
        return all;
    // Requested names the item lacks are skipped rather than sent empty.
    QVariantMap chosen;
    for (const QString &name : names)
        if (all.contains(name))
            chosen.insert(name, all.value(name));
    return chosen;
}

// depth counts the levels below this item, and a negative depth means unlimited. Example: depth 1
// gives this item plus its direct children, whose own children are omitted because they recurse
// with depth 0.
PLDBusMenuLayoutItem PLDBusMenuExporter::layoutFor(int id, QMenu *menu, int depth, const QStringList &names)
{
    PLDBusMenuLayoutItem item;
    item.id = id;
    item.properties = propertiesFor(id == 0 ? nullptr : actionForId(id), names);
    if (!menu || depth == 0)
        return item;
    for (QAction *action : menu->actions()) {
        // Children get their ids here, so an action first becomes addressable when some layout
        // including it is built.
        const int childId = idForAction(action);
        item.children << layoutFor(childId, action->menu(), depth < 0 ? -1 : depth - 1, names);
    }
    return item;
}

uint PLDBusMenuExporter::getLayout(
    int parentId, int recursionDepth, const QStringList &propertyNames, PLDBusMenuLayoutItem &layout)
{
    // An unknown id answers with a bare item carrying that id rather than an error.
    if (parentId != 0 && !actionForId(parentId)) {
        layout = PLDBusMenuLayoutItem {parentId, {}, {}};
        return m_revision;
    }
    layout = layoutFor(parentId, menuForId(parentId), recursionDepth, propertyNames);
    return m_revision;
}

PLDBusMenuItemList PLDBusMenuExporter::getGroupProperties(
    const QList<int> &ids, const QStringList &propertyNames)
{
    PLDBusMenuItemList items;
    // With no ids given, every action that has an id is reported. The root is not among these
    // keys, and QHash gives no fixed order.
    const QList<int> wanted = ids.isEmpty() ? m_actions.keys() : ids;
    for (int id : wanted) {
        if (!hasItem(id))
            continue;
        items << PLDBusMenuItem {id, propertiesFor(id == 0 ? nullptr : actionForId(id), propertyNames)};
    }
    return items;
}

QDBusVariant PLDBusMenuExporter::getProperty(int id, const QString &name)
{
    // Unknown ids and unknown property names both answer with an empty string.
    if (!hasItem(id))
        return QDBusVariant(QVariant(QString()));
    return QDBusVariant(propertiesFor(id == 0 ? nullptr : actionForId(id), {name}).value(name, QString()));
}

bool PLDBusMenuExporter::event(int id, const QString &eventId, const QDBusVariant &, uint)
{
    if (!hasItem(id))
        return false;
    // Any event id on a known item returns true, even one that is not handled below. Disabled
    // actions and submenu entries ignore clicks.
    if (eventId == QLatin1String("clicked")) {
        // Later, so that the panel has its answer before the action runs
        // (it may open a window or a dialog).
        if (QAction *action = actionForId(id); action && action->isEnabled() && !action->menu())
            QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    } else if (eventId == QLatin1String("opened") && id == 0) {
        // "opened" and "closed" are acted on only for the root.
        Q_EMIT menuOpened();
    } else if (eventId == QLatin1String("closed") && id == 0) {
        // The host closed the menu itself, so the menu's own aboutToHide is raised to let owners
        // react as if it had closed locally.
        if (m_menu)
            Q_EMIT m_menu->aboutToHide();
        Q_EMIT menuClosed();
    }
    return true;
}

bool PLDBusMenuExporter::aboutToShow(int id)
{
    QMenu *menu = menuForId(id);
    if (!menu)
        return false;
    const uint before = m_revision;
    const bool queuedBefore = m_updateQueued;
    // Owners fill menus lazily on aboutToShow; a change made there means the
    // panel must fetch the layout again.
    Q_EMIT menu->aboutToShow();
    // The result tells the host whether to refetch the layout. Example: no update was queued, and
    // the owner adds an action in aboutToShow; ActionAdded then calls invalidate, which sets
    // m_updateQueued, so this returns true.
    return m_revision != before || (m_updateQueued && !queuedBefore);
}

#include "moc_PLDBusMenuExporter.cpp"
