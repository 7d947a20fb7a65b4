#include "PLTrayIconItem.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

PLTrayIconItem::PLTrayIconItem(QObject *parent)
    : PLStatusItemHost(parent)
    , m_tray(std::make_unique<QSystemTrayIcon>())
{
    connect(
        m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            const QRect frame = m_tray->geometry();
            const QPoint where = frame.isValid() ? frame.center() : QCursor::pos();
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                Q_EMIT activated(where);
                break;
            case QSystemTrayIcon::Context:
                Q_EMIT contextMenuRequested(QCursor::pos());
                break;
            default:
                break;
            }
        });
}

PLTrayIconItem::~PLTrayIconItem() = default;

QList<int> PLTrayIconItem::iconSizes() const
{
    // Trays size their slots freely; a pixmap close to the slot stays crisp.
    QList<int> sizes {16, 18, 20, 22, 24, 26, 28, 32, 40, 48, 64};
    const int slot = m_tray->geometry().height();
    if (slot > 0 && !sizes.contains(slot))
        sizes << slot;
    return sizes;
}

void PLTrayIconItem::setContent(const PLStatusItemContent &content)
{
    QIcon icon;
    for (const QImage &image : content.icons)
        icon.addPixmap(QPixmap::fromImage(image));
    m_tray->setIcon(icon);
    QString tip = content.toolTipTitle;
    if (!content.toolTipText.isEmpty())
        tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + content.toolTipText;
    m_tray->setToolTip(tip);
    if (!m_tray->isVisible())
        m_tray->show();
}

QRect PLTrayIconItem::geometry() const
{
    return m_tray->geometry();
}
