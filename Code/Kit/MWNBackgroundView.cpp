#include "MWNBackgroundView.h"

#include "APNotificationNames.h"
#include "MWNotificationCenter.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>

namespace {
// What the desktop uses when an animation has no duration of its own.
constexpr int kDefaultAnimationMilliseconds = 250;
constexpr int kDismissAnimationMilliseconds = 200;

QParallelAnimationGroup *moveAndFade(QWidget *window, const QRect &frame, double opacity, int milliseconds)
{
    auto *group = new QParallelAnimationGroup(window);
    auto *move = new QPropertyAnimation(window, "geometry", group);
    move->setEndValue(frame);
    move->setDuration(milliseconds);
    auto *fade = new QPropertyAnimation(window, "windowOpacity", group);
    fade->setEndValue(opacity);
    fade->setDuration(milliseconds);
    group->addAnimation(move);
    group->addAnimation(fade);
    return group;
}
} // namespace

MWNBackgroundView::MWNBackgroundView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
}

void MWNBackgroundView::setIsHovered(bool hovered)
{
    m_isHovered = hovered;
    update();
}

bool MWNBackgroundView::shouldDismiss(double flick, double travel)
{
    return flick >= 50 || travel > 200;
}

void MWNBackgroundView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, m_isHovered ? 1.0f : 0.95f));
    painter.drawRoundedRect(QRectF(rect()), 1, 1);
}

void MWNBackgroundView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setCursor(Qt::PointingHandCursor);
    setIsHovered(true);
}

void MWNBackgroundView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setCursor(Qt::ArrowCursor);
    setIsHovered(false);
}

namespace {
// Where the event lies in the window as it now stands. A window manager
// applies a move some time after we ask for it, and the position the event
// carries relative to the window is measured against where the window was
// then; during a drag that would add every move still on its way.
QPointF locationInWindow(const QMouseEvent *event, const QWidget *window)
{
    return event->globalPosition() - QPointF(window->geometry().topLeft());
}
} // namespace

void MWNBackgroundView::mousePressEvent(QMouseEvent *event)
{
    // Clicks and drags are the primary button's; the others do nothing.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_startPoint = locationInWindow(event, window());
    m_originalFrame = window()->geometry();
    event->accept();
}

void MWNBackgroundView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_didDrag = true;
    QWidget *win = window();
    const QRect frame = win->geometry();
    const QPointF p = locationInWindow(event, win);
    // The window follows the pointer, so p measures only the movement since
    // the previous event.
    double newX = frame.x() + (p.x() - m_startPoint.x());
    const double offset = newX - m_originalFrame.x();
    if (offset < 0)
        newX = m_originalFrame.x();
    win->setWindowOpacity(std::clamp(1.0 - offset / frame.width(), 0.0, 1.0));
    win->setGeometry(QRect(qRound(newX), frame.y(), frame.width(), frame.height()));
    m_currentPoint = p;
    event->accept();
}

void MWNBackgroundView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (!m_didDrag) {
        if (MWNotificationCenter *center = MWNotificationCenter::defaultNotificationCenter())
            center->postNotificationName(MWUserNotificationDidActivateNotification, window());
        return;
    }
    m_didDrag = false;
    const double flick = m_currentPoint.x() - m_startPoint.x();
    const double travel = window()->geometry().x() - m_originalFrame.x();
    if (shouldDismiss(flick, travel))
        dismissWindow(travel);
    else
        snapBack();
}

void MWNBackgroundView::dismissWindow(double travel)
{
    QWidget *win = window();
    QRect target = win->geometry();
    // Not yet far out: slide it off the right edge of the primary screen.
    if (travel < 200) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        target.moveLeft(screen ? screen->geometry().x() + screen->geometry().width() : 0);
    }
    QParallelAnimationGroup *group = moveAndFade(win, target, 0, kDismissAnimationMilliseconds);
    connect(group, &QAbstractAnimation::finished, this, [win] {
        if (MWNotificationCenter *center = MWNotificationCenter::defaultNotificationCenter())
            center->postNotificationName(MWUserNotificationCloseWindowNotification, win);
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void MWNBackgroundView::snapBack()
{
    moveAndFade(window(), m_originalFrame, 1, kDefaultAnimationMilliseconds)
        ->start(QAbstractAnimation::DeleteWhenStopped);
}

#include "moc_MWNBackgroundView.cpp"
