#pragma once

#include "PLStatusItemHost.h"

#include <memory>

class QSystemTrayIcon;

// The status item as an XEmbed tray icon, for panels without a
// StatusNotifierWatcher. Such trays show no labels.
class PLTrayIconItem : public PLStatusItemHost
{
    Q_OBJECT

public:
    explicit PLTrayIconItem(QObject *parent = nullptr);
    ~PLTrayIconItem() override;

    bool showsLabels() const override { return false; }
    QList<int> iconSizes() const override;
    void setContent(const PLStatusItemContent &content) override;
    void setMenu(QMenu *) override { }
    QRect geometry() const override;

private:
    std::unique_ptr<QSystemTrayIcon> m_tray;
};
