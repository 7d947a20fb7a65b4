/*
 * Exports Activate on the bus for a later start; the call only raises the instance's
 * activationRequested signal.
 */
#include "PLSingleInstanceAdaptor.h"

#include "PLSingleInstance.h"

PLSingleInstanceAdaptor::PLSingleInstanceAdaptor(PLSingleInstance *instance)
    : QDBusAbstractAdaptor(instance)
    , m_instance(instance)
{
    // The instance's own signals are not relayed onto the bus.
    setAutoRelaySignals(false);
}

void PLSingleInstanceAdaptor::Activate()
{
    Q_EMIT m_instance->activationRequested();
}

#include "moc_PLSingleInstanceAdaptor.cpp"
