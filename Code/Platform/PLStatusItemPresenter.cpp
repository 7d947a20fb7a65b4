/*
 * Shows the status item through one of two hosts and switches between them as the session changes.
 * The StatusNotifierItem exists for as long as the bus was connected at construction. The tray
 * icon is made only while no watcher runs or the watcher reports no registered host. Changes of
 * the watcher's owner and its host-registration signals lead through setWatcherPresent and an
 * asynchronous property read into updateHost. Signals from each host are forwarded only while it
 * is the active one, and content and menu are stored so that a newly made tray gets them at once.
 */
#include "PLStatusItemPresenter.h"

#include "PLLogCategories.h"
#include "PLStatusNotifierItem.h"
#include "PLStatusNotifierWatcherInterface.h"
#include "PLTrayIconItem.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
}

PLStatusItemPresenter::PLStatusItemPresenter(const QDBusConnection &bus, QObject *parent)
    : PLStatusItemHost(parent)
    , m_bus(bus)
{
    bool watcherPresent = false;
    // Without a bus connection neither the item nor the watchers are made, so
    // setWatcherPresent(false) below leaves the tray as the only host.
    if (m_bus.isConnected()) {
        m_sni = std::make_unique<PLStatusNotifierItem>(m_bus);
        forward(m_sni.get());
        // The owner-change watch is set up before the presence check, so an owner change that
        // comes after the check still arrives.
        m_watcherWatcher = std::make_unique<QDBusServiceWatcher>(
            watcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange);
        connect(m_watcherWatcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                setWatcherPresent(!newOwner.isEmpty());
            });
        // A blocking call; an error reply reads as false.
        watcherPresent = m_bus.interface() && m_bus.interface()->isServiceRegistered(watcherService).value();
        m_watcher = std::make_unique<PLStatusNotifierWatcherInterface>(m_bus);
        connect(m_watcher.get(), &PLStatusNotifierWatcherInterface::StatusNotifierHostRegistered, this,
            [this] { askWhetherAHostIsRegistered(); });
        connect(m_watcher.get(), &PLStatusNotifierWatcherInterface::StatusNotifierHostUnregistered, this,
            [this] { askWhetherAHostIsRegistered(); });
    }
    setWatcherPresent(watcherPresent);
}

PLStatusItemPresenter::~PLStatusItemPresenter() = default;

void PLStatusItemPresenter::forward(PLStatusItemHost *host)
{
    // Only the host in use speaks for the item.
    auto fromActive = [this, host] { return activeHost() == host; };
    connect(host, &PLStatusItemHost::activated, this, [this, fromActive](const QPoint &p) {
        if (fromActive())
            Q_EMIT activated(p);
    });
    connect(host, &PLStatusItemHost::contextMenuRequested, this, [this, fromActive](const QPoint &p) {
        if (fromActive())
            Q_EMIT contextMenuRequested(p);
    });
    connect(host, &PLStatusItemHost::menuOpened, this, [this, fromActive] {
        if (fromActive())
            Q_EMIT menuOpened();
    });
    connect(host, &PLStatusItemHost::menuClosed, this, [this, fromActive] {
        if (fromActive())
            Q_EMIT menuClosed();
    });
    connect(host, &PLStatusItemHost::presentationChanged, this, [this, fromActive] {
        if (fromActive())
            Q_EMIT presentationChanged();
    });
    connect(host, &PLStatusItemHost::geometryChanged, this, [this, fromActive] {
        if (fromActive())
            Q_EMIT geometryChanged();
    });
}

void PLStatusItemPresenter::setWatcherPresent(bool present)
{
    m_watcherPresent = present;
    // Until the watcher says otherwise, something displays its items.
    m_hostRegistered = true;
    updateHost();
    if (present)
        askWhetherAHostIsRegistered();
}

void PLStatusItemPresenter::askWhetherAHostIsRegistered()
{
    if (!m_watcher)
        return;
    QDBusMessage get
        = QDBusMessage::createMethodCall(QLatin1String(PLStatusNotifierWatcherInterface::serviceName),
            QLatin1String(PLStatusNotifierWatcherInterface::objectPath),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QLatin1String(PLStatusNotifierWatcherInterface::serviceName)
        << QStringLiteral("IsStatusNotifierHostRegistered");
    // Parented to the presenter, so the watcher of a call still in flight goes away with it.
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        // Deleted after this handler returns, not during it.
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // A watcher that cannot say is taken at its word that it is shown.
        const bool registered = reply.isError() || reply.value().variant().toBool();
        // Ignored when the watcher has left in the meantime or nothing changed, so repeated
        // answers neither rebuild the host nor log again.
        if (!m_watcherPresent || registered == m_hostRegistered)
            return;
        m_hostRegistered = registered;
        if (!registered)
            qCInfo(lcStatusItem).noquote()
                << QStringLiteral("The StatusNotifierWatcher has no host; using the system tray");
        updateHost();
    });
}

void PLStatusItemPresenter::updateHost()
{
    // Watcher present and host registered: the item. Watcher absent, or present without a host:
    // the tray.
    const bool wantTray = !(m_watcherPresent && m_hostRegistered);
    // The host stays as it is, and no signal is sent.
    if (wantTray == bool(m_tray))
        return;
    if (wantTray) {
        m_tray = std::make_unique<PLTrayIconItem>();
        forward(m_tray.get());
        // The stored menu and content reach the new tray now; otherwise it would show nothing
        // until the next setContent.
        m_tray->setMenu(m_menu);
        if (m_hasContent)
            m_tray->setContent(m_content);
        // This warning is written at most once per presenter.
        if (!QSystemTrayIcon::isSystemTrayAvailable() && !m_toldNoPanel) {
            m_toldNoPanel = true;
            qCWarning(lcStatusItem).noquote()
                << QStringLiteral("No StatusNotifierWatcher and no system tray; the status item "
                                  "appears when either starts");
        }
    } else {
        // With the tray gone, activeHost falls back to the item.
        m_tray.reset();
    }
    // Both signals follow a switch, because label support, icon sizes and placement now come from
    // a different host.
    Q_EMIT presentationChanged();
    Q_EMIT geometryChanged();
}

PLStatusItemHost *PLStatusItemPresenter::activeHost() const
{
    // The tray wins whenever it exists; the item is null only when the bus was not connected at
    // construction.
    if (m_tray)
        return m_tray.get();
    return m_sni.get();
}

bool PLStatusItemPresenter::showsLabels() const
{
    const PLStatusItemHost *host = activeHost();
    return host && host->showsLabels();
}

std::optional<bool> PLStatusItemPresenter::panelIsDark() const
{
    const PLStatusItemHost *host = activeHost();
    return host ? host->panelIsDark() : std::nullopt;
}

QList<int> PLStatusItemPresenter::iconSizes() const
{
    const PLStatusItemHost *host = activeHost();
    // With no host, the base class's default sizes are used.
    return host ? host->iconSizes() : PLStatusItemHost::iconSizes();
}

void PLStatusItemPresenter::setContent(const PLStatusItemContent &content)
{
    m_content = content;
    m_hasContent = true;
    // The item stays current even while the tray stands in for it, so that
    // a returning watcher finds it ready.
    if (m_sni)
        m_sni->setContent(content);
    if (m_tray)
        m_tray->setContent(content);
}

void PLStatusItemPresenter::setMenu(QMenu *menu)
{
    m_menu = menu;
    if (m_sni)
        m_sni->setMenu(menu);
    if (m_tray)
        m_tray->setMenu(menu);
}

void PLStatusItemPresenter::popUpMenu(QMenu *menu, const QPoint &screenPosition)
{
    // With no host at all, the menu still opens at the position through the base implementation.
    if (PLStatusItemHost *host = activeHost())
        host->popUpMenu(menu, screenPosition);
    else
        PLStatusItemHost::popUpMenu(menu, screenPosition);
}

QRect PLStatusItemPresenter::geometry() const
{
    const PLStatusItemHost *host = activeHost();
    // A null rectangle means the position is unknown.
    return host ? host->geometry() : QRect();
}

bool PLStatusItemPresenter::isAwaitingPlacement() const
{
    const PLStatusItemHost *host = activeHost();
    return host && host->isAwaitingPlacement();
}

#include "moc_PLStatusItemPresenter.cpp"
