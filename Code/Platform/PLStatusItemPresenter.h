#pragma once

#include "PLStatusItemHost.h"

#include <QDBusConnection>
#include <QPointer>
#include <memory>

class PLStatusNotifierItem;
class PLStatusNotifierWatcherInterface;
class PLTrayIconItem;
class QDBusServiceWatcher;

// Chooses where the status item appears: as a StatusNotifierItem whenever a
// StatusNotifierWatcher runs (Qt's own tray icon reports no position and
// carries no label), as an XEmbed tray icon when none does. It follows the
// watcher coming and going, and hands the current content and menu to
// whichever host is in use.
class PLStatusItemPresenter : public PLStatusItemHost
{
    Q_OBJECT

public:
    explicit PLStatusItemPresenter(const QDBusConnection &bus, QObject *parent = nullptr);
    ~PLStatusItemPresenter() override;

    bool showsLabels() const override;
    QList<int> iconSizes() const override;
    std::optional<bool> panelIsDark() const override;
    void setContent(const PLStatusItemContent &content) override;
    void setMenu(QMenu *menu) override;
    void popUpMenu(QMenu *menu, const QPoint &screenPosition) override;
    QRect geometry() const override;
    bool isAwaitingPlacement() const override;

    // The StatusNotifierItem, or none without a session bus.
    PLStatusNotifierItem *statusNotifierItem() const { return m_sni.get(); }
    bool usesTrayIcon() const { return bool(m_tray); }

private:
    PLStatusItemHost *activeHost() const;
    void forward(PLStatusItemHost *host);
    void setWatcherPresent(bool present);
    void askWhetherAHostIsRegistered();
    void updateHost();

    QDBusConnection m_bus;
    std::unique_ptr<PLStatusNotifierItem> m_sni;
    std::unique_ptr<PLTrayIconItem> m_tray;
    std::unique_ptr<QDBusServiceWatcher> m_watcherWatcher;
    std::unique_ptr<PLStatusNotifierWatcherInterface> m_watcher;
    PLStatusItemContent m_content;
    QPointer<QMenu> m_menu;
    bool m_hasContent = false;
    bool m_watcherPresent = false;
    // A watcher can run with nothing displaying its items (kded under a
    // plain window manager); then an XEmbed tray, if any, must show us.
    bool m_hostRegistered = true;
    bool m_toldNoPanel = false;
};
