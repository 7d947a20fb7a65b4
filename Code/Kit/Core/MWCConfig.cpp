/*
 * Keeps the launch settings; setAppRunsAtLogin emits its signal only when the value actually
 * changes.
 */
#include "MWCConfig.h"

MWCConfig::MWCConfig(QObject *parent)
    : QObject(parent)
{ }

void MWCConfig::setAppRunsAtLogin(bool runs)
{
    if (m_appRunsAtLogin == runs)
        return;
    m_appRunsAtLogin = runs;
    Q_EMIT appRunsAtLoginChanged(runs);
}

#include "moc_MWCConfig.cpp"
