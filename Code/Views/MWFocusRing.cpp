/*
 * Draws a rounded accent-coloured ring round a control whose focus came from the keyboard. The
 * ring is a transparent widget that filters the control's events: focus in shows it, and focus
 * out, hide or a press hides it. While shown it lives on the control's window, or inside the
 * control when the control is the window. It also watches every ancestor in between, so that a
 * move anywhere on that chain moves it too. The control names its ring in a dynamic property,
 * which attach and ringOf read so that a control gets one ring.
 */
#include "MWFocusRing.h"

#include "MWControlStyle.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

namespace {
// The dynamic property through which a control points back to its ring; the destructor clears it.
const char kRingProperty[] = "_ampora_focusRing";
} // namespace

// The ring starts as the control's hidden child; showRing moves it to the window.
MWFocusRing::MWFocusRing(QWidget *control, double radius)
    : QWidget(control)
    , m_control(control)
    , m_radius(radius)
{
    // Clicks pass through to whatever lies under the ring, and with no focus of its own the ring
    // never takes the focus from its control.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    control->installEventFilter(this);
    // Stored as a QObject pointer so that ringOf can cast it back.
    control->setProperty(kRingProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    // Lent to the window while it shows; the control's end is its end too.
    connect(control, &QObject::destroyed, this, &QObject::deleteLater);
}

MWFocusRing::~MWFocusRing()
{
    // Lent to a window, the ring may go before its control does.
    if (m_control)
        m_control->setProperty(kRingProperty, QVariant());
}

// A control that already has a ring gets that one back, not a second ring; a null control gets
// null.
MWFocusRing *MWFocusRing::attach(QWidget *control, double radius)
{
    if (!control)
        return nullptr;
    if (MWFocusRing *ring = ringOf(control))
        return ring;
    return new MWFocusRing(control, radius);
}

MWFocusRing *MWFocusRing::ringOf(const QWidget *control)
{
    // A missing property, or one holding some other object, fails the cast and gives null.
    return control ? qobject_cast<MWFocusRing *>(control->property(kRingProperty).value<QObject *>())
                   : nullptr;
}

bool MWFocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::FocusIn: {
            // Tab or a shortcut sets the flag and a click or popup clears it; returning to the
            // window keeps it, so a ring that showed before shows again.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Back to an active window, the ring is as it was when it left.
            if (reason != Qt::ActiveWindowFocusReason)
                m_fromKeyboard = reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason;
            if (m_fromKeyboard)
                showRing();
            break;
        }
        case QEvent::FocusOut:
        case QEvent::Hide:
            hideRing();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (isVisible())
                follow();
            break;
        // Cleared so that a later return to the window does not bring the ring back after a click.
        case QEvent::MouseButtonPress:
            m_fromKeyboard = false;
            hideRing();
            break;
        default:
            break;
        }
    } else if (isVisible() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        follow();
    }
    // Events are only watched, never swallowed.
    return QWidget::eventFilter(watched, event);
}

void MWFocusRing::showRing()
{
    if (!m_control || !m_control->isVisible())
        return;
    QWidget *window = m_control->window();
    // Re-parented when the control now sits in another window; setParent hides a widget, which the
    // show below undoes.
    if (parentWidget() != window || window == m_control) {
        // A window rings itself from the inside.
        setParent(window == m_control ? m_control.data() : window);
    }
    // Ancestors are hooked before follow, so that the geometry and later moves agree.
    watchAncestors(true);
    follow();
    show();
    // Above any sibling that overlaps the control's edge.
    raise();
}

void MWFocusRing::hideRing()
{
    watchAncestors(false);
    hide();
}

void MWFocusRing::watchAncestors(bool watch)
{
    // Old filters always go first, so repeated calls never stack them.
    for (const QPointer<QWidget> &ancestor : std::as_const(m_ancestors))
        if (ancestor)
            ancestor->removeEventFilter(this);
    m_ancestors.clear();
    if (!watch || !m_control)
        return;
    // From the control's parent up to, but not including, the widget the ring lives on.
    for (QWidget *ancestor = m_control->parentWidget(); ancestor && ancestor != parentWidget();
         ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_ancestors << ancestor;
    }
}

void MWFocusRing::follow()
{
    if (!m_control || !parentWidget())
        return;
    // Inside the control the ring cannot reach past it, so it fills the control's own rect with no
    // outset.
    if (parentWidget() == m_control) {
        setGeometry(m_control->rect());
        return;
    }
    // For example, a 80×24 control at (10, 20) in the window gives a ring at (7, 17), 86×30, with
    // the outset of 3.
    const QPoint origin = m_control->mapTo(parentWidget(), QPoint(0, 0));
    setGeometry(QRect(origin, m_control->size()).adjusted(-outset, -outset, outset, outset));
    update();
}

void MWFocusRing::paintEvent(QPaintEvent *)
{
    if (!m_control)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The accent at a contrast that reads on the window, light or dark.
    painter.setPen(QPen(MWControlStyle::accentColor(m_control->palette(), true), 2));
    painter.setBrush(Qt::NoBrush);
    // The 2-pixel pen is centred on a rect inset by 1, so the stroke lies wholly inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), m_radius, m_radius);
}

#include "moc_MWFocusRing.cpp"
