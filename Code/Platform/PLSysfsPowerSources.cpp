#include "PLSysfsPowerSources.h"

PLSysfsPowerSources::PLSysfsPowerSources(QObject *parent)
    : PLPowerSources(parent)
{ }

PLSysfsPowerSources::~PLSysfsPowerSources() = default;

PLPowerSourceReading PLSysfsPowerSources::read()
{
    return {};
}
