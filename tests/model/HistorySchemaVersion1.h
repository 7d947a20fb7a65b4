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
