/*
 * Stops a scroll area from moving its content on wheel and gesture events. The viewport, the area
 * itself and both scroll bars all ignore these events, so the area never acts on them.
 */
#include "MWNoScrollView.h"

#include <QScrollBar>
#include <QWheelEvent>

namespace {
bool isScrollGesture(QEvent::Type type)
{
    return type == QEvent::Wheel || type == QEvent::Gesture || type == QEvent::NativeGesture;
}
} // namespace

MWNoScrollView::MWNoScrollView(QWidget *parent)
    : QScrollArea(parent)
{
    // The bars scroll on the wheel by themselves, so they are kept quiet too.
    verticalScrollBar()->installEventFilter(this);
    horizontalScrollBar()->installEventFilter(this);
}

bool MWNoScrollView::viewportEvent(QEvent *event)
{
    if (isScrollGesture(event->type())) {
        event->ignore();
        // Returning false with the event ignored leaves it unhandled, so the scroll area's own
        // scrolling never sees it.
        return false;
    }
    return QScrollArea::viewportEvent(event);
}

void MWNoScrollView::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

bool MWNoScrollView::eventFilter(QObject *watched, QEvent *event)
{
    if (isScrollGesture(event->type())) {
        event->ignore();
        // Returning true keeps the bar from acting on the event at all.
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

#include "moc_MWNoScrollView.cpp"
