/*
 * Publishes the status item on the session bus as a StatusNotifierItem. The constructor exports
 * the object and its adaptor, takes a unique bus name and exports the menu through the menu
 * exporter. It then registers that name with the StatusNotifierWatcher, and does so again each
 * time the watcher's owner changes. Before each registration, and whenever the panel settings
 * change, it asks how the host shows items and signals presentationChanged when labels or panel
 * darkness differ. setContent emits only the change signals that apply, and the adaptor relays
 * them; clicks come back through activate and contextMenu, whose points become the item's geometry
 * only when they lie on a panel strip.
 */
#include "PLStatusNotifierItem.h"

#include "PLDBusMenuExporter.h"
#include "PLLogCategories.h"
#include "PLPanelSettingsWatcher.h"
#include "PLPanelStrip.h"
#include "PLPanelThemes.h"
#include "PLScreenPixels.h"
#include "PLStatusHostLabels.h"
#include "PLStatusNotifierItemAdaptor.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <atomic>

namespace {
// Service, path and interface of the watcher; both the registration call and the owner-change
// watch address it by these.
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

// Each item needs its own bus name: the process id keeps names apart between programs, and the
// atomic counter keeps them apart between items in one process. For pid 4242 the first item gets
// the suffix -4242-1 and the next -4242-2.
QString nextServiceName()
{
    static std::atomic<int> counter {0};
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}
} // namespace

PLStatusNotifierItem::PLStatusNotifierItem(const QDBusConnection &bus, QObject *parent)
    : PLStatusItemHost(parent)
    , m_bus(bus)
    , m_serviceName(nextServiceName())
{
    pl_registerDBusTypes();
    // The adaptor takes this item as its QObject parent, so it lives and dies with it;
    // registerObject with ExportAdaptors below is what publishes it.
    new PLStatusNotifierItemAdaptor(this);
    m_menuExporter = std::make_unique<PLDBusMenuExporter>(m_bus, QLatin1String(menuPath));
    connect(m_menuExporter.get(), &PLDBusMenuExporter::menuOpened, this, &PLStatusItemHost::menuOpened);
    connect(m_menuExporter.get(), &PLDBusMenuExporter::menuClosed, this, &PLStatusItemHost::menuClosed);

    // Failures are only logged and construction goes on; the item then simply cannot be reached on
    // the bus.
    if (!m_bus.registerObject(QLatin1String(objectPath), this, QDBusConnection::ExportAdaptors))
        qCWarning(lcStatusItem).noquote() << QStringLiteral("Could not export the status item on D-Bus: %1")
                                                 .arg(m_bus.lastError().message());
    if (!m_bus.registerService(m_serviceName))
        qCWarning(lcStatusItem).noquote() << QStringLiteral("Could not take the bus name %1: %2")
                                                 .arg(m_serviceName, m_bus.lastError().message());

    // Owner changes cover a watcher starting, stopping or being replaced by another process.
    m_watcherWatcher = std::make_unique<QDBusServiceWatcher>(
        watcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange);
    connect(m_watcherWatcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString &, const QString &, const QString &newOwner) {
            // Any registration belonged to the previous owner, so it is cleared even when the name
            // just vanished; an empty newOwner means nobody holds the name now, so there is
            // nothing to register with.
            m_registered = false;
            if (!newOwner.isEmpty())
                registerWithWatcher();
        });
    // Each change in these settings files re-asks the host how it shows items.
    m_panelSettings = std::make_unique<PLPanelSettingsWatcher>(PLPanelThemes::plasmaSettingsFiles());
    connect(m_panelSettings.get(), &PLPanelSettingsWatcher::changed, this,
        &PLStatusNotifierItem::learnHowTheHostShowsItems);
    // First attempt right away; if no watcher runs yet, the ServiceUnknown error is ignored and
    // the owner-change watch above retries later.
    registerWithWatcher();
}

PLStatusNotifierItem::~PLStatusNotifierItem()
{
    m_bus.unregisterService(m_serviceName);
    m_bus.unregisterObject(QLatin1String(objectPath));
}

void PLStatusNotifierItem::learnHowTheHostShowsItems()
{
    const bool labels = PLStatusHostLabels::hostShowsLabels(m_bus);
    const std::optional<bool> panelIsDark = PLStatusHostLabels::hostPanelIsDark(m_bus);
    // Compared before storing, so presentationChanged fires only on a real change; std::optional
    // treats nullopt as unequal to any value, so going from unknown to known counts as a change.
    const bool changed = labels != m_showsLabels || panelIsDark != m_panelIsDark;
    // Logs only when a known darkness is newly learnt or flips; losing it to nullopt is stored
    // silently.
    if (panelIsDark && panelIsDark != m_panelIsDark)
        qCDebug(lcStatusItem).noquote()
            << QStringLiteral("The panel showing the status item is %1")
                   .arg(*panelIsDark ? QStringLiteral("dark") : QStringLiteral("light"));
    m_showsLabels = labels;
    m_panelIsDark = panelIsDark;
    if (changed)
        Q_EMIT presentationChanged();
}

void PLStatusNotifierItem::registerWithWatcher()
{
    // Asked before registering, so that the first picture the panel fetches
    // already has its colours and no light icon flashes on a dark panel.
    learnHowTheHostShowsItems();
    QDBusMessage call = QDBusMessage::createMethodCall(
        watcherService, watcherPath, watcherInterface, QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    // Asynchronous, so the constructor and owner-change handler never block on the bus; the
    // pending watcher is parented to this item and deletes itself once finished.
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *watcher) {
        watcher->deleteLater();
        const QDBusPendingReply<> reply = *watcher;
        if (reply.isError()) {
            // No watcher yet is normal; it is taken up when one appears.
            if (reply.error().type() != QDBusError::ServiceUnknown)
                qCWarning(lcStatusItem).noquote()
                    << QStringLiteral("Could not register the status item: %1").arg(reply.error().message());
            return;
        }
        // Set only on success; the owner-change handler clears it again.
        m_registered = true;
        Q_EMIT registeredWithWatcher();
    });
}

void PLStatusNotifierItem::setContent(const PLStatusItemContent &content)
{
    // The old content is kept so each part can be compared after the new one is stored.
    const PLStatusItemContent old = m_content;
    m_content = content;
    if (old.icons != content.icons) {
        // Icons are converted to D-Bus images once per change and cached for the IconPixmap
        // property, not on every read.
        m_iconPixmap.clear();
        for (const QImage &icon : content.icons)
            m_iconPixmap << PLDBusImage::fromImage(icon);
        Q_EMIT newIcon();
    }
    // The tooltip carries text only: a host asked for it after every change
    // would otherwise fetch the icon once more in every size.
    if (old.toolTipTitle != content.toolTipTitle || old.toolTipText != content.toolTipText)
        Q_EMIT newToolTip();
    // Label and guide go out together in one signal carrying the new values.
    if (old.label != content.label || old.labelGuide != content.labelGuide)
        Q_EMIT newLabel(content.label, content.labelGuide);
}

PLDBusToolTip PLStatusNotifierItem::toolTip() const
{
    // Built on each read from the stored content, so it always matches the last setContent.
    return PLDBusToolTip {QString(), {}, m_content.toolTipTitle, m_content.toolTipText};
}

void PLStatusNotifierItem::setMenu(QMenu *menu)
{
    m_menuExporter->setMenu(menu);
}

QRect PLStatusNotifierItem::geometry() const
{
    // A known click point gives a zero-size rectangle at that point; an unknown one gives a null
    // QRect.
    return m_hasPoint ? QRect(m_lastPoint, QSize(0, 0)) : QRect();
}

// notePoint returns a null point when the click was off every panel, so listeners get a null point
// for an unknown position.
void PLStatusNotifierItem::activate(int x, int y)
{
    // The host speaks in the screen's device pixels.
    Q_EMIT activated(notePoint(PLScreenPixels::toLogical(QPoint(x, y))));
}

void PLStatusNotifierItem::contextMenu(int x, int y)
{
    // Same path as activate: the request carries the noted point, or a null one.
    Q_EMIT contextMenuRequested(notePoint(PLScreenPixels::toLogical(QPoint(x, y))));
}

QPoint PLStatusNotifierItem::notePoint(const QPoint &reported)
{
    // A host may send any int: the point is held on the desktop, so that
    // every rectangle built from it stays in range.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the point is held to a 65536-pixel square from the origin.
    const QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    // std::max keeps clamp's upper bound from falling below its lower one on an empty desktop. For
    // a desktop 0..1919 wide, x = 5000 becomes 1919 and x = -3 becomes 0.
    const QPoint point(std::clamp(reported.x(), desktop.left(), std::max(desktop.left(), desktop.right())),
        std::clamp(reported.y(), desktop.top(), std::max(desktop.top(), desktop.bottom())));
    // Some hosts report a point relative to their own tray widget, or none
    // at all (0, 0): off every panel strip it says nothing about where the
    // icon is, and a window docked there would point at empty space.
    if (!PLPanelStrip::containsOnCurrentScreens(point)) {
        qCDebug(lcStatusItem).noquote()
            << QStringLiteral("The panel reported the click at (%1, %2), off every panel: position unknown")
                   .arg(point.x())
                   .arg(point.y());
        // geometryChanged fires only when a known position is lost, not on each repeated off-panel
        // click.
        const bool had = m_hasPoint;
        m_hasPoint = false;
        if (had)
            Q_EMIT geometryChanged();
        return {};
    }
    // A first known point or a different one counts as a move; the same point again emits nothing.
    const bool moved = !m_hasPoint || point != m_lastPoint;
    m_lastPoint = point;
    m_hasPoint = true;
    if (moved)
        Q_EMIT geometryChanged();
    return point;
}

#include "moc_PLStatusNotifierItem.cpp"
