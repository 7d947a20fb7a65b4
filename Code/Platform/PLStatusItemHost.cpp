/*
 * Builds the shipping host, a presenter on the session bus, and gives hosts a default that opens
 * the menu at a screen position.
 */
#include "PLStatusItemHost.h"

#include "PLStatusItemPresenter.h"

#include <QMenu>

std::unique_ptr<PLStatusItemHost> PLStatusItemHost::create()
{
    return std::make_unique<PLStatusItemPresenter>(QDBusConnection::sessionBus());
}

void PLStatusItemHost::popUpMenu(QMenu *menu, const QPoint &screenPosition)
{
    // A null menu is ignored.
    if (menu)
        menu->popup(screenPosition);
}

#include "moc_PLStatusItemHost.cpp"
