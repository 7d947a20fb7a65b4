#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

class QMenu;

// What the panel shows for the status item.
struct PLStatusItemContent
{
    // The icon at several square sizes; the host picks the one it needs.
    QList<QImage> icons;
    // Text beside the icon, for hosts that show labels; empty otherwise.
    QString label;
    // The widest text the label is expected to take, so the host can
    // reserve room and the panel does not jump.
    QString labelGuide;
    QString toolTipTitle;
    QString toolTipText;
};

// The panel's slot for the status item. Implementations: a
// StatusNotifierItem on D-Bus, or an XEmbed tray icon.
class PLStatusItemHost : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The shipping host: a StatusNotifierItem while a StatusNotifierWatcher
    // runs on the session bus, an XEmbed tray icon otherwise.
    static std::unique_ptr<PLStatusItemHost> create();

    // Whether the host draws the label beside the icon. When false, the
    // caller draws its text into the icon itself.
    virtual bool showsLabels() const = 0;
    // The icon sizes worth providing to this host.
    virtual QList<int> iconSizes() const { return {16, 22, 24, 32, 48}; }
    // Whether the panel the icon sits on is dark, where the host tells;
    // otherwise the desktop's colour scheme decides.
    virtual std::optional<bool> panelIsDark() const { return std::nullopt; }
    virtual void setContent(const PLStatusItemContent &content) = 0;
    // The menu that hosts which open menus themselves (over dbusmenu) show.
    virtual void setMenu(QMenu *menu) = 0;
    // Opens the menu ourselves at a screen position.
    virtual void popUpMenu(QMenu *menu, const QPoint &screenPosition);
    // Where the host placed the item, in screen coordinates. A rectangle of
    // size zero is only a point (hosts that report the click position); a
    // null rectangle is unknown.
    virtual QRect geometry() const = 0;
    // The icon is on its way into the panel, which will tell geometry()
    // shortly (geometryChanged): worth waiting for before placing a window
    // under it.
    virtual bool isAwaitingPlacement() const { return false; }

Q_SIGNALS:
    // A primary click at a screen position.
    void activated(const QPoint &screenPosition);
    // The host asks for the context menu at a screen position.
    void contextMenuRequested(const QPoint &screenPosition);
    // A host that opens the menu itself reports it open or closed.
    void menuOpened();
    void menuClosed();
    // geometry() changed.
    void geometryChanged();
    // showsLabels() or iconSizes() changed: the content must be built again.
    void presentationChanged();
};
