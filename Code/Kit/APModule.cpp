/*
 * A module deletes its help popover only while that popover has no parent; a popover with a parent
 * is left to that parent.
 */
#include "APModule.h"

#include "MWHelpPopup.h"

APModule::APModule(QObject *parent)
    : MWViewController(parent)
{ }

APModule::~APModule()
{
    if (m_popover && !m_popover->parentWidget())
        delete m_popover.data();
}

void APModule::setPopover(MWHelpPopup *popover)
{
    // Setting the popover it already holds keeps it.
    if (m_popover && m_popover != popover && !m_popover->parentWidget())
        delete m_popover.data();
    m_popover = popover;
}

void APModule::showHelp(QWidget *sender)
{
    if (!m_popover || !sender)
        return;
    m_popover->toggle(sender);
}

#include "moc_APModule.cpp"
