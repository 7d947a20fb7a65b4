#pragma once

#include "PLDBusTypes.h"
#include "PLStatusItemHost.h"

#include <QDBusConnection>
#include <QPointer>
#include <memory>

class PLDBusMenuExporter;
class PLPanelSettingsWatcher;
class QDBusServiceWatcher;

// The status item as a StatusNotifierItem (org.kde.StatusNotifierItem) on
// the session bus, with its context menu exported over dbusmenu. It
// registers with the StatusNotifierWatcher and again whenever a watcher
// (re)appears.
class PLStatusNotifierItem : public PLStatusItemHost
{
    Q_OBJECT

public:
    static constexpr const char *objectPath = "/StatusNotifierItem";
    static constexpr const char *menuPath = "/MenuBar";

    explicit PLStatusNotifierItem(const QDBusConnection &bus, QObject *parent = nullptr);
    ~PLStatusNotifierItem() override;

    QString serviceName() const { return m_serviceName; }
    bool isRegistered() const { return m_registered; }

    bool showsLabels() const override { return m_showsLabels; }
    std::optional<bool> panelIsDark() const override { return m_panelIsDark; }
    void setContent(const PLStatusItemContent &content) override;
    void setMenu(QMenu *menu) override;
    QRect geometry() const override;

    // Read by the adaptor.
    const PLStatusItemContent &content() const { return m_content; }
    PLDBusImageList iconPixmap() const { return m_iconPixmap; }
    PLDBusToolTip toolTip() const;

    // Called by the adaptor for the host's requests.
    void activate(int x, int y);
    void contextMenu(int x, int y);

Q_SIGNALS:
    void registeredWithWatcher();
    // Relayed by the adaptor as the item's D-Bus signals.
    void newIcon();
    void newToolTip();
    void newLabel(const QString &label, const QString &guide);

private:
    void registerWithWatcher();
    // Whether the host shows labels and how dark its panel is.
    void learnHowTheHostShowsItems();
    // The point as a position of the icon; a null point when it is none.
    QPoint notePoint(const QPoint &point);

    QDBusConnection m_bus;
    QString m_serviceName;
    std::unique_ptr<PLDBusMenuExporter> m_menuExporter;
    std::unique_ptr<QDBusServiceWatcher> m_watcherWatcher;
    // A panel's look may change while it runs (Plasma's style or colour
    // scheme): the item's colours follow.
    std::unique_ptr<PLPanelSettingsWatcher> m_panelSettings;
    PLStatusItemContent m_content;
    PLDBusImageList m_iconPixmap;
    QPoint m_lastPoint;
    bool m_hasPoint = false;
    bool m_registered = false;
    bool m_showsLabels = false;
    std::optional<bool> m_panelIsDark;
};
