#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// The two time-remaining estimates that are not a span of time.
inline constexpr double PLTimeRemainingUnknown = -1.0; // no trustworthy figure yet
inline constexpr double PLTimeRemainingUnlimited = -2.0; // on external power

// Keys of the power-source descriptions and of the battery controller's
// property table, as the battery model reads them.
namespace PLPowerSourceKeys {
// Descriptions
inline const QString type = QStringLiteral("Type");
inline const QString internalBatteryType = QStringLiteral("InternalBattery");
inline const QString upsType = QStringLiteral("UPS");
inline const QString currentCapacity = QStringLiteral("Current Capacity");
inline const QString healthCondition = QStringLiteral("BatteryHealthCondition");
inline const QString name = QStringLiteral("Name");
inline const QString isCharging = QStringLiteral("Is Charging");
inline const QString isPresent = QStringLiteral("Is Present");
inline const QString powerSourceState = QStringLiteral("Power Source State");
// Battery controller properties
inline const QString registryIsCharging = QStringLiteral("IsCharging");
inline const QString registryFullyCharged = QStringLiteral("FullyCharged");
inline const QString registryCycleCount = QStringLiteral("CycleCount");
inline const QString registryDesignCapacity = QStringLiteral("DesignCapacity");
inline const QString registryMaxCapacity = QStringLiteral("MaxCapacity");
inline const QString registryCurrentCapacity = QStringLiteral("CurrentCapacity");
inline const QString registryTemperature = QStringLiteral("Temperature");
inline const QString registryManufactureDate = QStringLiteral("ManufactureDate");
// Only when the whole date is not known: the year, and the month if known.
inline const QString registryManufactureYear = QStringLiteral("ManufactureYear");
inline const QString registryManufactureMonth = QStringLiteral("ManufactureMonth");
inline const QString registryVoltage = QStringLiteral("Voltage");
inline const QString registryAmperage = QStringLiteral("Amperage");
inline const QString registryInstantAmperage = QStringLiteral("InstantAmperage");
} // namespace PLPowerSourceKeys

// One look at the computer's power sources, taken at one moment.
struct PLPowerSourceReading
{
    // One description per power source (system batteries first, then UPSes);
    // empty when the computer has none.
    QList<QVariantMap> powerSources;
    // The battery controller's property table; none without a system battery.
    std::optional<QVariantMap> batteryProperties;
    // Each system battery on its own, in the kernel's order: its description
    // and its property table in one map, "Name" as the kernel names it
    // ("BAT0"). The two above are these taken together.
    QList<QVariantMap> batteries;
    // Seconds left on battery, or one of the two values above.
    double timeRemainingEstimate = PLTimeRemainingUnknown;
    // Seconds until the battery is full while it charges; PLTimeRemainingUnknown
    // when it does not charge or no figure is trustworthy yet.
    double timeToFullEstimate = PLTimeRemainingUnknown;
    // Whether the computer runs on external power, as the adapters (or,
    // without them, the batteries) tell; none when nothing tells, as on a
    // computer without adapter or battery.
    std::optional<bool> externalPower;

    bool operator==(const PLPowerSourceReading &) const = default;
};

// What the battery model reads the system through. The shipping
// implementation reads sysfs; tests may hand the model canned readings.
class PLPowerSources : public QObject
{
    Q_OBJECT
public:
    // The period of the re-read that catches what changes without a word
    // from the kernel (most batteries send no event for their charge).
    static constexpr int kTickSeconds = 15;

    using QObject::QObject;
    ~PLPowerSources() override = default;

    // Reads everything afresh.
    virtual PLPowerSourceReading read() = 0;
    // A reading in which only the battery's current is fresh; asked every
    // second for the live amperage, so it must stay cheap. Sources that
    // cannot tell the current apart read everything.
    virtual PLPowerSourceReading readRealtime() { return read(); }
    // The reading behind the latest change report, without reading again.
    // Sources that keep none read afresh.
    virtual PLPowerSourceReading lastReading() { return read(); }

Q_SIGNALS:
    // A power source changed. Emitted on the main thread, once per report.
    void powerSourcesChanged();
    // The periodic re-read is done (after its powerSourcesChanged, if it
    // found a change). Work that repeats every few ticks runs here, in the
    // wakeup of the reading it uses rather than in one of its own.
    void ticked();
};
