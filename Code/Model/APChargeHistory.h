#pragma once

#include "APDateRange.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class APSnapshotStore;
struct APSnapshot;

// One point of the charge line: the battery's level at a moment.
struct APChargePoint
{
    double date = 0; // seconds since 1970-01-01 UTC
    double charge = 0; // percent
    // Nothing was recorded for a while before this point: the line breaks
    // here (the computer slept, was off, or Ampora did not run).
    bool gapBefore = false;

    QDateTime dateTime() const;
    bool operator==(const APChargePoint &) const = default;
};

// The charge level over the last 24 hours or the last 7 days, from the
// recorded snapshots: what the "Charge" page of the history window draws
// and `ampora --history charge` prints.
class APChargeHistory
{
public:
    enum Span { Day = 0, Week = 1 };

    // More than this between two records is a gap in the line. The
    // recorder writes once a minute, so a few missed minutes mean that
    // nothing was recorded rather than a late record.
    static constexpr double kGapSeconds = 300;

    // "day", "week".
    static std::optional<Span> spanNamed(const QString &name);
    static QString nameOfSpan(Span span);
    static QStringList spanNames();
    static double spanSeconds(Span span);
    // Records closer together than this become one point, their mean: a
    // week of minutes is more than a graph can show. Never more than
    // kGapSeconds, so a gap always falls between two points.
    static double pointSeconds(Span span);

    // Page 0 ends at the next full hour after `now` and reaches back one
    // span; page N lies N spans before it.
    static APDateRange dateRange(Span span, int page, const QDateTime &now);
    // "Dec 16, 3:00 PM – Dec 17, 3:00 PM" in the user's form.
    static QString rangeLabel(const APDateRange &range);
    // A point's moment as the hover details say it: "Wed 3:41 PM" on a day
    // page, "Wed, Dec 10, 3:41 PM" on a week page.
    static QString pointTimeText(Span span, double date);
    // "57%".
    static QString chargeText(double charge);

    // Pure: records of one page, oldest first, into points. Records without
    // a charge level are left out.
    static QList<APChargePoint> points(const std::vector<APSnapshot> &snapshots, Span span);
    // The records of the range, read through the calling thread's connection.
    static QList<APChargePoint> calculate(const APSnapshotStore *store, const APDateRange &range, Span span);

    // For assistive technology and summaries: the lowest and highest level
    // on the page, none without points.
    static std::optional<std::pair<double, double>> chargeRange(const QList<APChargePoint> &points);
    // One line per point that starts an hour (day) or a six-hour stretch
    // (week), and for the last point before each gap: "Wed 3:00 PM: 57%".
    static QStringList readings(const QList<APChargePoint> &points, Span span);
};
