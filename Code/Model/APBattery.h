#pragma once

#include "APBatteryDelegate.h"
#include "APSystemBattery.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class PLPowerSources;
struct PLPowerSourceReading;

// The one battery model. It takes the power sources' reading when they
// report a change (and reads once at creation), keeps the values as plain
// fields and, after every refresh, tells its delegate (the module list) and
// emits valuesDidChange. Main thread only.
class APBattery : public QObject
{
    Q_OBJECT
public:
    // The app's model, published by the app delegate that owns it; null
    // outside the running app.
    static APBattery *sharedInstance();

    // A model over the given power sources; registers for their change
    // reports and refreshes once.
    explicit APBattery(std::unique_ptr<PLPowerSources> powerSources, QObject *parent = nullptr);
    ~APBattery() override;

    // The refresh: re-reads every value, then tells the delegate and emits
    // valuesDidChange. Without any power source it only logs.
    void update();

    // Derived from the last reading, without reading again: asked on every
    // refresh by the title, the rules and the recorder.
    bool hasBatteryInstalled() const;
    double chargeLevel() const; // fraction 0…1; 0 when unknown
    // False when no figure gives the charge (chargeLevel() then reads 0, which
    // is no reason to warn, record or show a red 0 %). A full charge alone is
    // no level: there is none without a present figure.
    bool hasChargeLevel() const;
    // Full-charge capacity over design capacity, at most kHighestHealth; 0 when
    // either is unknown.
    double health() const;
    // False when either capacity is unknown or 0 (health() then reads 0,
    // which is no verdict on the battery).
    bool hasHealth() const;
    static constexpr double kHighestHealth = 1.5;
    double powerUsageRealtime(); // mA; reads the battery's current afresh
    // mA; the current that the power sources' latest reading carried (the
    // periodic re-read's), without reading again.
    double lastPowerUsageRealtime();

    // The battery controller's property table, or none.
    std::optional<QVariantMap> getBatteryData();
    // Re-reads the internal battery's description into batteryInfoDict.
    void updateBatteryInfoDict();
    void updateBatteryProperties();

    // The packed smart-battery date (day bits 0–4, month 5–8, years since
    // 1980 from bit 9) at local midnight; a null QDateTime for 0 or an
    // impossible date.
    static QDateTime manufactureDateFromInteger(quint64 packed);
    // The battery's age: "2.5 years", "1.10 months", "Brand new"; a null
    // string for no date, less than an hour, or a date in the future.
    static QString timeStringFromDate(const QDateTime &date);
    // "1d 1h 0m" for 1,500 minutes, "1h 30m" for 90, "0" for exactly 0.
    static QString timeStringWithMinutes(double minutes);

    bool isCharging() const { return m_isCharging; }
    bool isFullyCharged() const { return m_isFullyCharged; }
    bool isConnectedToPowerSource() const { return m_isConnectedToPowerSource; }
    // Seconds; PLTimeRemainingUnknown while still estimating,
    // PLTimeRemainingUnlimited on external power.
    double timeRemainingEstimate() const { return m_timeRemainingEstimate; }
    // Seconds until full while charging; PLTimeRemainingUnknown when not
    // charging or not known yet.
    double timeToFull() const { return m_timeToFull; }
    quint64 cycles() const { return m_cycles; }
    // The design capacity, mAh.
    quint64 maxCapacity() const { return m_maxCapacity; }
    // The capacity of a full charge today, mAh.
    quint64 maxCharge() const { return m_maxCharge; }
    quint64 currentCharge() const { return m_currentCharge; }
    double temperatureCelsius() const { return m_temperatureCelsius; }
    double temperatureFahrenheit() const { return m_temperatureFahrenheit; }
    // Most batteries have no sensor the kernel shows; the two temperatures
    // then read 0, which is not a temperature.
    bool hasTemperature() const { return m_hasTemperature; }
    // Null when unknown.
    QDateTime manufactureDate() const { return m_manufactureDate; }
    // Null when unknown.
    QString ageTimeString() const { return m_ageTimeString; }
    double powerUsageWatts() const { return m_powerUsageWatts; }
    // mV
    qint64 voltage() const { return m_voltage; }
    // The system's short health text of the first power source; null when none.
    QString osxHealth() const { return m_osxHealth; }
    void setOsxHealth(const QString &value) { m_osxHealth = value; }
    // The internal battery's description; empty when none.
    QVariantMap batteryInfoDict() const { return m_batteryInfoDict; }
    // Each system battery on its own, in the kernel's order: one entry on
    // most laptops, none without a battery. The values above are theirs
    // taken together.
    const QList<APSystemBattery> &batteries() const { return m_batteries; }

    APBatteryDelegate *delegate() const { return m_delegate; }
    void setDelegate(APBatteryDelegate *delegate) { m_delegate = delegate; }

    PLPowerSources *powerSources() const { return m_powerSources.get(); }

Q_SIGNALS:
    // After every refresh, after the delegate, even when no value changed.
    void valuesDidChange();
    // The power sources' periodic re-read is done and applied. The rules and
    // the recorder run on it, in the same wakeup as the reading.
    void didTick();

private:
    static double instantAmperage(const PLPowerSourceReading &reading);
    void storeBatteryInfoDict(const PLPowerSourceReading &reading);
    void applyLatestReading(const PLPowerSourceReading &reading);
    void applyReading(const PLPowerSourceReading &reading);

    std::unique_ptr<PLPowerSources> m_powerSources;
    bool m_isCharging = false;
    bool m_isFullyCharged = false;
    bool m_isConnectedToPowerSource = false;
    double m_timeRemainingEstimate = 0;
    double m_timeToFull = -1;
    quint64 m_cycles = 0;
    quint64 m_maxCapacity = 0;
    quint64 m_maxCharge = 0;
    quint64 m_currentCharge = 0;
    bool m_hasCurrentCharge = false;
    double m_temperatureCelsius = 0;
    double m_temperatureFahrenheit = 0;
    bool m_hasTemperature = false;
    QDateTime m_manufactureDate;
    QString m_ageTimeString;
    double m_powerUsageWatts = 0;
    qint64 m_voltage = 0;
    QString m_osxHealth;
    QVariantMap m_batteryInfoDict;
    QList<APSystemBattery> m_batteries;
    // A UPS's own percentage, for a computer whose only power source it is.
    std::optional<qint64> m_upsPercent;
    bool m_loggedImplausibleHealth = false;
    bool m_hasPowerSource = false;
    APBatteryDelegate *m_delegate = nullptr;
};
