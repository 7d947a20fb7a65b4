/*
 * Hosts a borderless tool window whose whole area is covered by its background view. Each resize
 * stretches the view to the window. When the window is not translucent, a resize also cuts the
 * window to the view's body mask, and so does the view's shapeChanged signal. A left press on a
 * movable panel goes to the window system's move, and a bare Escape becomes cancelRequested.
 */
#include "STTransparentPanel.h"

#include "PLWindowSystem.h"
#include "STWindowBackgroundView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

STTransparentPanel::STTransparentPanel(bool translucent, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_background(new STWindowBackgroundView(this))
    , m_translucent(translucent)
{
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    setAttribute(Qt::WA_NoSystemBackground, translucent);
    // Closing hides the panel and does not destroy it, so its owner can show it again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Ampora"));
    setAccessibleName(QStringLiteral("Ampora"));
    m_background->setDrawsShadow(translucent);
    connect(m_background, &STWindowBackgroundView::shapeChanged, this, &STTransparentPanel::updateMask);
}

STTransparentPanel::~STTransparentPanel() = default;

void STTransparentPanel::updateMask()
{
    if (!m_translucent)
        setMask(m_background->bodyMask());
}

void STTransparentPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    updateMask();
}

void STTransparentPanel::mousePressEvent(QMouseEvent *event)
{
    // windowHandle() is null until the native window exists. If startMove declines, the press goes
    // to the base class as usual.
    if (m_movable && event->button() == Qt::LeftButton && windowHandle()
        && PLWindowSystem::startMove(windowHandle(), event->globalPosition().toPoint())) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void STTransparentPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Q_EMIT cancelRequested();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

#include "moc_STTransparentPanel.cpp"
