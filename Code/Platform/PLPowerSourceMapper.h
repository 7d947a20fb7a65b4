#pragma once

#include "PLBatteryFigures.h"
#include "PLConversionVoltages.h"
#include "PLPowerSources.h"
#include "PLPowerSupplyDevice.h"

#include <QList>
#include <QVariantMap>
#include <optional>

class PLTimeRemainingEstimator;

// Turns the kernel's supplies into the power-source descriptions and the
// battery controller's property table. Pure: no files, no clock (the time
// left comes from the estimator a caller hands in).
class PLPowerSourceMapper
{
public:
    struct Result
    {
        QList<QVariantMap> powerSources;
        std::optional<QVariantMap> batteryProperties;
        QList<QVariantMap> batteries; // see PLPowerSourceReading::batteries
        bool hasSystemBattery = false;
        bool externalPower = false;
        // An adapter or a battery told; without either, externalPower says nothing.
        bool externalPowerKnown = false;
        // Of the system batteries together (or the UPSes without them).
        double chargeLeft = 0;
        bool hasChargeLeft = false;
        double dischargeRate = 0;
        bool hasDischargeRate = false;
        bool charging = false;
        double chargeToFull = 0;
        bool hasChargeToFull = false;
        double chargeRate = 0;
        bool hasChargeRate = false;
        std::optional<qint64> timeToFullNow;
    };

    static Result map(const QList<PLPowerSupplyDevice> &devices, PLConversionVoltages *voltages = nullptr);
    // The reading of these supplies, with the estimator's view of the time
    // left; without an estimator (or a power source) the time left is unknown.
    // `voltages` turns energy figures into charge and learns from the
    // supplies; without it, the design voltage or else the nominal one.
    static PLPowerSourceReading reading(const QList<PLPowerSupplyDevice> &devices,
        PLTimeRemainingEstimator *estimator, PLConversionVoltages *voltages = nullptr);

    // One supply in the model's units. `adapterOnline` is what the
    // adapters say, when any says anything.
    static PLBatteryFigures figures(const PLPowerSupplyDevice &device,
        std::optional<bool> adapterOnline = std::nullopt, PLConversionVoltages *voltages = nullptr);
    // Several batteries as one pack: capacities, charge and current add up;
    // the cycle count and temperature are the highest, the date the oldest,
    // the voltage the one that carries the current.
    static PLBatteryFigures combine(const QList<PLBatteryFigures> &batteries);

    static QVariantMap description(const PLBatteryFigures &battery, const QString &type, bool externalPower);
    static QVariantMap batteryProperties(const PLBatteryFigures &battery);

    // True for supplies that count as power sources: system batteries and UPSes.
    static bool isPowerSource(const PLPowerSupplyDevice &device);
};
