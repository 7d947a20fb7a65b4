#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// One stored battery reading. Every field but the date may be missing in a
// stored record (a NULL column); the recorder fills them all.
struct APSnapshot
{
    double date = 0; // seconds since 1970-01-01 UTC
    std::optional<double> chargeLevel; // percent, 100 is full
    std::optional<quint64> currentCharge; // mAh
    std::optional<quint64> maxCharge; // mAh, full-charge capacity
    std::optional<quint64> maxCapacity; // mAh, design capacity
    std::optional<quint64> cycles;
    std::optional<bool> isCharging;
    std::optional<bool> isConnectedToPowerSource;
    std::optional<bool> isFullyCharged;
    QString osxHealth; // a null string is a missing value
    std::optional<double> powerUsageWatts;
    std::optional<double> temperature; // °C
    std::optional<double> timeRemainingEstimate; // s; -1 estimating, -2 on external power

    QDateTime dateTime() const;
    void setDateTime(const QDateTime &dateTime);

    bool operator==(const APSnapshot &) const = default;
};

// The daily summary record of the store. Nothing writes or reads it yet; it
// is part of the file so that it never has to be added by a migration.
struct APDailySnapshot
{
    double date = 0;
    std::optional<double> secondsCharging;
    std::optional<double> secondsOnBattery;
    std::optional<double> secondsFullyCharged;
};
