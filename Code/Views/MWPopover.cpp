#include "MWPopover.h"

#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kGap = 6;
} // namespace

MWPopover::MWPopover(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

MWPopover::~MWPopover() = default;

void MWPopover::setContentView(QWidget *content)
{
    if (m_contentView == content)
        return;
    delete m_contentView.data();
    m_contentView = content;
    if (content)
        layout()->addWidget(content);
}

void MWPopover::showRelativeToRect(const QRectF &rect, QWidget *anchor)
{
    if (!anchor)
        return;
    const QRect local = rect.toAlignedRect();
    m_positioningRect = QRect(anchor->mapToGlobal(local.topLeft()), local.size());
    adjustSize();
    const QScreen *screen = anchor->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    move(originFor(m_positioningRect, size(), anchor->mapToGlobal(QPoint(0, 0)).y(), available));
    if (!isVisible())
        show();
    raise();
}

QPoint MWPopover::originFor(const QRect &rect, const QSize &size, int ceiling, const QRect &screen)
{
    QPoint origin(rect.center().x() - size.width() / 2, std::max(ceiling, rect.top() - kGap - size.height()));
    if (screen.isEmpty())
        return origin;
    if (origin.y() < screen.top())
        origin.setY(std::min(rect.bottom() + 1 + kGap, screen.bottom() + 1 - size.height()));
    origin.setX(
        std::clamp(origin.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
    return origin;
}

void MWPopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
