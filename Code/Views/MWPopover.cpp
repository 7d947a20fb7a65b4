/*
 * Shows a content widget in a frameless tool-tip window next to a rectangle of another widget.
 * showRelativeToRect maps that rectangle to global coordinates, sizes the popover to its content,
 * places it with originFor and starts watching the anchor's window. While shown, an
 * application-wide filter hides the popover on Esc or a click in that window. It also hides when
 * that window deactivates, hides or closes. The application filter is installed on show and
 * removed on hide, so a hidden popover sees no events.
 */
#include "MWPopover.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Pixels between the rectangle and the popover.
constexpr int kGap = 6;
} // namespace

MWPopover::MWPopover(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    // With the tool-tip and no-focus flags, the window under it stays active; mouse transparency
    // lets the pointer reach what lies below.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    // The 1-pixel margin leaves room for the frame drawn in paintEvent; a fixed-size layout makes
    // adjustSize fit the popover to its content.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

MWPopover::~MWPopover() = default;

void MWPopover::setContentView(QWidget *content)
{
    // The same content again is kept, not deleted and then added.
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
    // Rounded outwards to whole pixels.
    const QRect local = rect.toAlignedRect();
    m_positioningRect = QRect(anchor->mapToGlobal(local.topLeft()), local.size());
    watchWindow(anchor->window());
    adjustSize();
    const QScreen *screen = anchor->screen();
    // With no screen the rect is empty, and originFor then places the popover with no screen
    // limits.
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // The ceiling is the anchor's top edge in global coordinates.
    move(originFor(m_positioningRect, size(), anchor->mapToGlobal(QPoint(0, 0)).y(), available));
    if (!isVisible())
        show();
    raise();
}

QPoint MWPopover::originFor(const QRect &rect, const QSize &size, int ceiling, const QRect &screen)
{
    // Worked case: a rect with top 300 and centre x 500, and a 200×100 popover, gives above =
    // (400, 194); on a screen 1920 wide, x is clamped to 0..1720.
    const int top = screen.isEmpty() ? ceiling : std::max(ceiling, screen.top());
    QPoint above(rect.center().x() - size.width() / 2, rect.top() - kGap - size.height());
    if (above.y() >= top) {
        if (!screen.isEmpty())
            above.setX(std::clamp(
                above.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
        return above;
    }
    // No room above: beside the rectangle, level with its top, so that it
    // still points at what it describes instead of covering it; on the
    // side the screen has room for.
    QPoint beside(rect.right() + 1 + kGap, std::max(top, rect.top()));
    if (screen.isEmpty())
        return beside;
    // Past the screen's right edge, it goes to the rectangle's left instead, but never left of the
    // screen.
    if (beside.x() + size.width() > screen.right() + 1)
        beside.setX(std::max(screen.left(), rect.left() - kGap - size.width()));
    // Moved up so its bottom stays on screen, but the screen's top wins when the popover is taller
    // than the screen.
    beside.setY(std::max(screen.top(), std::min(beside.y(), screen.bottom() + 1 - size.height())));
    return beside;
}

void MWPopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    // Inset by one on the right and bottom so the frame's edge pixels lie inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MWPopover::watchWindow(QWidget *window)
{
    // The popover is a window of its own, so an anchor inside it must not make it watch itself.
    if (window == m_watchedWindow || window == this)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = window;
    if (window)
        window->installEventFilter(this);
}

void MWPopover::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Keys and clicks go to whichever widget of the window has them.
    qApp->installEventFilter(this);
}

void MWPopover::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool MWPopover::eventFilter(QObject *watched, QEvent *event)
{
    // Hidden, or with no window to watch, it lets every event pass.
    if (!isVisible() || !m_watchedWindow)
        return QWidget::eventFilter(watched, event);
    const auto *widget = qobject_cast<QWidget *>(watched);
    // Only events sent to widgets of the watched window count; the popover's own and other
    // windows' pass untouched.
    const bool inWindow = widget && widget->window() == m_watchedWindow;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Before the window's own Esc (which closes it) sees the key.
        if (inWindow && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // Accepted, the override keeps the window's Esc shortcut from firing, so the key
            // arrives as the KeyPress handled below.
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (inWindow && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            hide();
            return true; // Esc only closes the box, not its window too
        }
        break;
    case QEvent::MouseButtonPress:
        // The click hides the popover but still reaches its widget.
        if (inWindow)
            hide();
        break;
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
    case QEvent::Close:
        // Only the window's own events; a child hiding does not count.
        if (watched == m_watchedWindow)
            hide();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

#include "moc_MWPopover.cpp"
