#pragma once

#include "PLStatusItemHost.h"
#include "PLWindowAncestryWatcher.h"

#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <memory>

class QSystemTrayIcon;

// The status item as an XEmbed tray icon, for panels without a
// StatusNotifierWatcher. Such trays show no labels and do not say how dark
// they are, so the tray's background is looked at where the icon leaves it
// uncovered.
class PLTrayIconItem : public PLStatusItemHost
{
    Q_OBJECT

public:
    explicit PLTrayIconItem(QObject *parent = nullptr);
    ~PLTrayIconItem() override;

    bool showsLabels() const override { return false; }
    QList<int> iconSizes() const override;
    std::optional<bool> panelIsDark() const override { return m_panelIsDark; }
    void setContent(const PLStatusItemContent &content) override;
    void setMenu(QMenu *) override { }
    // Only once the tray holds the icon: before, Qt reports the icon's own
    // unmapped window at the screen's corner.
    QRect geometry() const override;
    bool isAwaitingPlacement() const override;

    // Times the tray was handed a new picture; unchanged pictures are not.
    int iconUpdates() const { return m_iconUpdates; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lookAtTheTray();
    void watchTheIconWindow();
    QWidget *iconWindow() const;
    void checkGeometry();

    std::unique_ptr<QSystemTrayIcon> m_tray;
    // One icon for the whole run, its engine drawing whatever images are
    // current: a new QIcon per change would leave its scaled copies behind
    // in Qt's pixmap cache.
    std::shared_ptr<QList<QImage>> m_images;
    QIcon m_icon;
    QString m_toolTip;
    int m_iconUpdates = 0;
    std::optional<bool> m_panelIsDark;
    QSize m_lookedAtSize;
    QTimer m_lookTimer;
    QPointer<QWidget> m_iconWindow;
    // The tray lays out the socket that holds the icon, and moves itself,
    // without the icon's window hearing of it.
    PLWindowAncestryWatcher m_iconHolders;
    QRect m_reportedGeometry;
};
