#pragma once

class APBattery;

// Told after every refresh of the battery model. The model does not own its
// delegate: a delegate that goes away first must clear itself with
// APBattery::setDelegate(nullptr).
class APBatteryDelegate
{
public:
    virtual ~APBatteryDelegate() = default;
    virtual void batteryValuesDidChange(APBattery *battery) = 0;
};
