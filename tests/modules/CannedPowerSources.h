/*
 * Feeds APBattery readings that tests build, in place of a real power source. CannedPowerSources
 * returns the reading held in `next` from both read() and readRealtime(), counting each kind of
 * call separately. CannedBattery packs CannedBatteryValues into that reading's battery properties
 * and hands the source to a new APBattery. It keeps a raw pointer so set() can replace the reading
 * and emit powerSourcesChanged.
 */
#pragma once

#include "APBattery.h"
#include "PLPowerSources.h"

#include <memory>

// Hands the battery model whatever reading the test sets, and counts how
// often it is asked.
class CannedPowerSources : public PLPowerSources
{
public:
    PLPowerSourceReading next;
    int reads = 0;
    // Kept apart from reads, so tests can tell a full poll from a realtime one.
    int realtimeReads = 0;

    PLPowerSourceReading read() override
    {
        ++reads;
        return next;
    }
    PLPowerSourceReading readRealtime() override
    {
        ++realtimeReads;
        return next;
    }
};

// What a canned battery reports.
struct CannedBatteryValues
{
    bool charging = false;
    bool fullyCharged = false;
    bool external = false;
    qint64 instantAmperage = -1500;
    qint64 amperage = -1200;
    qint64 voltage = 11400;
    std::optional<qint64> temperature = 3046; // hundredths of °C
    // Packed as the year offset shifted left by 9, the month shifted left by 5, and the day in the
    // low five bits.
    std::optional<quint64> manufactureDate = (42u << 9) | (3u << 5) | 14u; // 2022-03-14
    qint64 cycles = 312;
};

// A battery model over canned readings of one internal battery.
struct CannedBattery
{
    CannedPowerSources *sources = nullptr;
    std::unique_ptr<APBattery> battery;

    using Values = CannedBatteryValues;

    static PLPowerSourceReading reading(const Values &v)
    {
        namespace Keys = PLPowerSourceKeys;
        QVariantMap p;
        p.insert(Keys::registryIsCharging, v.charging);
        p.insert(Keys::registryFullyCharged, v.fullyCharged);
        p.insert(Keys::registryCycleCount, v.cycles);
        p.insert(Keys::registryVoltage, v.voltage);
        p.insert(Keys::registryAmperage, v.amperage);
        p.insert(Keys::registryInstantAmperage, v.instantAmperage);
        // An empty optional leaves its key out entirely, so the battery sees no value at all
        // rather than a zero.
        if (v.temperature)
            p.insert(Keys::registryTemperature, *v.temperature);
        if (v.manufactureDate)
            p.insert(Keys::registryManufactureDate, qulonglong(*v.manufactureDate));
        PLPowerSourceReading r;
        r.powerSources = {QVariantMap {{Keys::type, Keys::internalBatteryType}}};
        r.batteryProperties = p;
        // The external flag reaches the battery only through this estimate; no property key
        // carries it.
        r.timeRemainingEstimate = v.external ? -2.0 : 3600.0;
        return r;
    }

    explicit CannedBattery(const Values &values = {})
    {
        auto owned = std::make_unique<CannedPowerSources>();
        owned->next = reading(values);
        // The pointer is taken before ownership moves into the battery, so set() can still reach
        // the source.
        sources = owned.get();
        battery = std::make_unique<APBattery>(std::move(owned));
    }

    // A new reading, reported as a change.
    void set(const Values &values)
    {
        sources->next = reading(values);
        // `next` is replaced before the signal, so any reread the signal triggers sees the new
        // values.
        Q_EMIT sources->powerSourcesChanged();
    }
};
