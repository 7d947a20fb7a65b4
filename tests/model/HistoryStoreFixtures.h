#pragma once

#include "APSnapshot.h"
#include "APSnapshotStore.h"
#include "TestEnvironment.h"

#include <QDateTime>
#include <memory>

// Small builders for the power history tests.
namespace HistoryFixtures {

enum class State { OnBattery, Charging, Full, ChargingButFull, Held };

// A snapshot as the recorder writes it, in one of the states the history tells apart.
inline APSnapshot snapshot(double date, State state, double chargeLevel = 57.0)
{
    APSnapshot s;
    s.date = date;
    s.chargeLevel = chargeLevel;
    s.currentCharge = 3000;
    s.maxCharge = 5000;
    s.maxCapacity = 5500;
    s.cycles = 42;
    s.isCharging = state == State::Charging || state == State::ChargingButFull;
    s.isConnectedToPowerSource = state != State::OnBattery;
    s.isFullyCharged = state == State::Full || state == State::ChargingButFull;
    if (state == State::Full)
        s.chargeLevel = 100.0;
    s.osxHealth = QStringLiteral("Good");
    s.powerUsageWatts = 7.5;
    s.temperature = 31.2;
    s.timeRemainingEstimate = state == State::OnBattery ? 7200.0 : -2.0;
    return s;
}

inline double seconds(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

inline double localSeconds(int y, int m, int d, int h = 0, int min = 0, double s = 0)
{
    return seconds(QDateTime(QDate(y, m, d), QTime(h, min))) + s;
}

// A new store in a folder of its own.
inline std::unique_ptr<APSnapshotStore> makeStore(const QString &prefix = QStringLiteral("store"))
{
    const QString folder = TestEnvironment::makeFolder(prefix);
    return std::make_unique<APSnapshotStore>(
        folder + QStringLiteral("/Ampora.sqlite"), APSnapshotStore::OpenMode::CreateIfMissing);
}

} // namespace HistoryFixtures
