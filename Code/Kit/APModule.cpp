#include "APModule.h"

#include <QGuiApplication>
#include <QScreen>

APModule::APModule(QObject *parent)
    : MWViewController(parent)
{ }

APModule::~APModule()
{
    if (m_popover && !m_popover->parentWidget())
        delete m_popover.data();
}

void APModule::setPopover(QWidget *popover)
{
    m_popover = popover;
    if (m_popover)
        m_popover->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
}

void APModule::showHelp(QWidget *sender)
{
    if (!m_popover || !sender)
        return;
    if (m_popover->isVisible()) {
        m_popover->close();
        return;
    }
    m_popover->adjustSize();
    const QRect anchor(sender->mapToGlobal(QPoint(0, 0)), sender->size());
    QPoint origin(anchor.right() + 1, anchor.center().y() - m_popover->height() / 2);
    if (const QScreen *screen = sender->screen()) {
        const QRect available = screen->availableGeometry();
        origin.setY(std::clamp(origin.y(), available.top(),
            std::max(available.top(), available.bottom() - m_popover->height())));
    }
    m_popover->move(origin);
    m_popover->show();
}

#include "moc_APModule.cpp"
