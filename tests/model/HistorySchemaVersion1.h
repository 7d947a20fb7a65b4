#pragma once

// The first schema of the history store, written by hand as an Ampora of
// that time wrote it: the stores that tests and benchmarks migrate start
// from here, never from what the store code would make today.
inline constexpr const char *kHistorySchemaVersion1 = R"sql(
CREATE TABLE APSnapshot (
  id INTEGER PRIMARY KEY,
  date REAL NOT NULL,
  chargeLevel REAL,
  currentCharge INTEGER, maxCharge INTEGER, maxCapacity INTEGER, cycles INTEGER,
  isCharging INTEGER, isConnectedToPowerSource INTEGER, isFullyCharged INTEGER,
  osxHealth TEXT, powerUsageWatts REAL, temperature REAL, timeRemainingEstimate REAL);
CREATE INDEX APSnapshot_date ON APSnapshot(date);
CREATE TABLE APDailySnapshot (id INTEGER PRIMARY KEY, date REAL NOT NULL,
  secondsCharging REAL, secondsOnBattery REAL, secondsFullyCharged REAL);
PRAGMA user_version = 1;
)sql";

// What version 2 added to it.
inline constexpr const char *kHistorySchemaVersion2Step = R"sql(
CREATE INDEX APSnapshot_history ON APSnapshot(date, isConnectedToPowerSource, isCharging,
  isFullyCharged, chargeLevel);
PRAGMA user_version = 2;
)sql";

// A year of one-minute snapshots (525,600) up to now in the first schema's
// table, as a laptop of that time recorded them (an hour and a half on
// battery, charging, then full, over and over): the size at which updating
// a store is slow enough to see.
inline constexpr const char *kOneYearOfSnapshots = R"sql(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 525599)
INSERT INTO APSnapshot (date, chargeLevel, currentCharge, maxCharge, maxCapacity, cycles, isCharging,
  isConnectedToPowerSource, isFullyCharged, osxHealth, powerUsageWatts, temperature, timeRemainingEstimate)
SELECT CAST(strftime('%s', 'now') AS INTEGER) - 31536000 + 60 * i, i % 101, 3000 + i % 2000, 5000, 5200, 100 + i / 5000, i / 90 % 3 = 1, i / 90 % 3 > 0, i / 90 % 3 = 2,
  'Good', i % 40 / 4.0, 30 + i % 9, 60 * (i % 500) FROM n;
)sql";
inline constexpr int kOneYearOfSnapshotsCount = 525600;
