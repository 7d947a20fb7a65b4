#include "MWHelpPopup.h"

#include "MWPopupPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>

MWHelpPopup::MWHelpPopup(const QString &html, QWidget *parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_label(new QLabel(html, this))
{
    setFrameShape(QFrame::Box);
    setAccessibleName(QStringLiteral("Help"));
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::RichText);
    m_label->setMargin(10);
    // Links open from the keyboard and the pointer alike; the label never
    // takes a press that should close the box.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_label);
    setFixedWidth(boxWidth);
}

MWHelpPopup::~MWHelpPopup() = default;

void MWHelpPopup::toggle(QWidget *control)
{
    if (isVisible()) {
        close();
        return;
    }
    popUp(control);
}

void MWHelpPopup::popUp(QWidget *control)
{
    if (!control)
        return;
    m_control = control;
    watchControlWindow(control);
    // A popup is a window of its own; it takes the scheme of the window it
    // explains. Every colour counts as set: a palette the control only
    // inherits would otherwise leave the box in the application's.
    QPalette scheme = control->palette();
    scheme.setResolveMask(~QPalette::ResolveMask(0));
    setPalette(scheme);
    setFixedHeight(heightForWidth(boxWidth) > 0 ? heightForWidth(boxWidth) : sizeHint().height());
    const QRect anchor(control->mapToGlobal(QPoint(0, 0)), control->size());
    const QScreen *screen = control->screen() ? control->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    move(MWPopupPlacement::place(anchor, size(), available, MWPopupPlacement::Side::Right, gap).origin);
    show();
}

void MWHelpPopup::watchControlWindow(QWidget *control)
{
    QWidget *window = control->window();
    if (window == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = window;
    window->installEventFilter(this);
}

void MWHelpPopup::mousePressEvent(QMouseEvent *event)
{
    // A press on the control that opened the box only closes it: handing
    // the press on to the control would open it again at once.
    const QPoint global = event->globalPosition().toPoint();
    const bool onControl = m_control && m_control->isVisible()
        && QRect(m_control->mapToGlobal(QPoint(0, 0)), m_control->size()).contains(global);
    setAttribute(Qt::WA_NoMouseReplay, onControl);
    event->accept();
    close();
}

void MWHelpPopup::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

bool MWHelpPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && isVisible()) {
        switch (event->type()) {
        case QEvent::Hide:
        case QEvent::Close:
        case QEvent::WindowDeactivate:
            close();
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

#include "moc_MWHelpPopup.cpp"
