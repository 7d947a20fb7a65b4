#pragma once

#include "APSnapshot.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <unicode/calendar.h>
#include <vector>

class APSnapshotStore;

// One calendar month of one battery's wear.
struct APWearPoint
{
    int year = 0;
    int month = 0; // 1…12, local time
    double fullCharge = 0; // mAh, the month's median full-charge capacity
    quint64 designCapacity = 0; // mAh
    double health = 0; // percent of the design capacity
    std::optional<quint64> cycles; // at the month's last snapshot that knew them
    int snapshots = 0;

    // Months counted from year 0, so that consecutive months differ by one.
    int monthIndex() const { return year * 12 + month - 1; }
    // "2026-03".
    QString monthText() const;

    bool operator==(const APWearPoint &) const = default;
};

// Where the current battery's health is heading.
struct APWearForecast
{
    // Percentage points of health lost per year; none without enough history.
    std::optional<double> lossPerYear;
    double thresholdPercent = 80.0;
    // The month index (see APWearPoint::monthIndex) at which the fitted line
    // reaches the threshold; none when no date can be forecast.
    std::optional<int> monthIndex;
    // Why no date is forecast: "Not enough history yet", "No measurable wear".
    QString reason;

    // "2027-09", or a null string.
    QString monthText() const;
};

struct APWearReport
{
    QList<APWearPoint> points; // the current battery's series, oldest first
    APWearForecast forecast;
};

// Turns snapshots, oldest first, into one wear point per calendar month and
// battery. A change of design capacity means another battery was put in, so
// it starts a new series; the last series is the current battery's.
class APWearCalculator
{
public:
    static constexpr double kDefaultThresholdPercent = 80.0;
    // Health moving by less than this a year reads as no wear at all: the
    // kernel's capacity figures wobble by about that much.
    static constexpr double kMeasurableLossPerYear = 0.1;
    // The forecast looks at the last year of the current series only.
    static constexpr int kForecastMonths = 12;
    static constexpr int kMinimumForecastMonths = 3;

    static QString notEnoughHistoryText() { return QStringLiteral("Not enough history yet"); }
    static QString noMeasurableWearText() { return QStringLiteral("No measurable wear"); }

    APWearCalculator();
    ~APWearCalculator();
    APWearCalculator(const APWearCalculator &) = delete;
    APWearCalculator &operator=(const APWearCalculator &) = delete;

    // Snapshots must come in date order. Those without a full-charge or a
    // design capacity say nothing about wear and are passed over.
    void add(const APSnapshot &snapshot);
    // Every battery's series, oldest battery first.
    QList<QList<APWearPoint>> series();

    // The whole report through the calling thread's store connection.
    static APWearReport calculate(const APSnapshotStore *store, double thresholdPercent);
    // Theil–Sen line through the last months of `points`.
    static APWearForecast forecast(const QList<APWearPoint> &points, double thresholdPercent);

private:
    struct Month
    {
        int year = 0;
        int month = 0;
        quint64 designCapacity = 0;
        std::vector<quint64> fullCharges;
        std::optional<quint64> cycles;
    };
    void startMonth(double date, quint64 designCapacity);
    void closeMonth();

    std::unique_ptr<icu::Calendar> m_calendar;
    double m_monthStart = 0;
    double m_monthEnd = -1; // empty until the first snapshot
    std::optional<Month> m_month;
    std::optional<quint64> m_designCapacity; // of the battery being read
    QList<QList<APWearPoint>> m_series;
};
