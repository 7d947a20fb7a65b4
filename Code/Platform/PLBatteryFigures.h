#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// One battery (or several taken as one) in the units the battery model
// reads: mAh, mV, mA (negative while discharging), hundredths of °C and the
// packed manufacture date.
struct PLBatteryFigures
{
    QStringList names;
    QString status;
    QString health;
    std::optional<qint64> percent;
    std::optional<qint64> designCapacity, maxCapacity, currentCapacity;
    std::optional<qint64> voltage;
    std::optional<qint64> amperage;
    std::optional<qint64> temperature;
    std::optional<qint64> cycleCount;
    std::optional<quint64> manufactureDate;
    // Many firmwares give the year, or the year and month, but no day.
    std::optional<qint64> manufactureYear, manufactureMonth;

    // What the time-remaining estimate works from, in mAh and mA at the
    // voltage that the charge figures use.
    double chargeLeft = 0;
    bool hasChargeLeft = false;
    double dischargeRate = 0;
    bool hasDischargeRate = false;
    // The same for the time to full while charging: the charge still
    // missing and the rate it comes in at; the driver's own figure, seconds,
    // where it gives one.
    double chargeToFull = 0;
    bool hasChargeToFull = false;
    double chargeRate = 0;
    bool hasChargeRate = false;
    std::optional<qint64> timeToFullNow;
    // The firmware's charge limit (percent), of the first battery that has
    // one, and every battery whose limit can be set, as the kernel names them.
    std::optional<qint64> chargeLimit, chargeLimitStart;
    QString chargeBehaviour;
    QStringList chargeLimitBatteries;

    // A limit below 100 % holds the charge back; 100 % is none.
    bool limitsCharge() const { return chargeLimit && *chargeLimit > 0 && *chargeLimit < 100; }

    bool isCharging() const { return status == QLatin1String("Charging"); }
    bool isFull() const { return status == QLatin1String("Full"); }
    bool isDischarging() const { return status == QLatin1String("Discharging"); }
};
