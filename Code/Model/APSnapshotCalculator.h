#pragma once

#include "APChargeHistory.h"
#include "APChartInterval.h"
#include "APChartItem.h"
#include "APDateRange.h"
#include "APWearCalculator.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class APSnapshotStore;
class MWSerialQueue;

// Turns the stored snapshots of a date range into one chart item per bucket:
// the seconds on battery, charging and fully charged, oldest bucket first.
// Time is measured between consecutive snapshots of a category that lie less
// than 100 seconds apart and credited to the later one's bucket.
//
// Calculations run one at a time, in request order, on the calculator's own
// thread with its own store connection; each handler is called once on the
// main thread, in request order, unless its context object is gone by then.
class APSnapshotCalculator
{
public:
    using CompletionHandler = std::function<void(const QList<APChartItem> &items)>;

    // Reads `store`, which outlives the calculator; none finds nothing.
    explicit APSnapshotCalculator(const APSnapshotStore *store);
    // Drops requests that have not started and waits for the running one;
    // no handler is called afterwards.
    ~APSnapshotCalculator();
    APSnapshotCalculator(const APSnapshotCalculator &) = delete;
    APSnapshotCalculator &operator=(const APSnapshotCalculator &) = delete;

    // Main thread only. A missing range yields no items. Without a context
    // the handler is always called.
    void calculateWithDateRange(
        const std::optional<APDateRange> &range, int interval, QObject *context, CompletionHandler handler);
    // The current battery's wear report (see APWearCalculator), queued with
    // the history pages and handed back the same way.
    void calculateWear(
        double thresholdPercent, QObject *context, std::function<void(const APWearReport &report)> handler);
    // The charge line of one page (see APChargeHistory), queued with the
    // history pages and handed back the same way.
    void calculateCharge(const APDateRange &range, APChargeHistory::Span span, QObject *context,
        std::function<void(const QList<APChargePoint> &points)> handler);
    // The date of the store's oldest record (seconds since 1970; none for an
    // empty store), queued with the pages and handed back the same way.
    void calculateFirstDate(QObject *context, std::function<void(std::optional<double> date)> handler);
    // Drops the requests of `context` that have not started, so that a
    // window paging quickly never queues more than its latest page. The
    // running one finishes; its handler is still called.
    void cancelRequests(const QObject *context);
    // Requests waiting to start, for every context.
    int pendingRequestCount() const;
    // Blocks until no request waits or runs; the answers of those done are
    // then posted to the caller's thread.
    void waitUntilIdle();
    // True while the store brings an older file to the current schema: a
    // page asked for now would be empty. `handler` is called on the main
    // thread once that is done (see APSnapshotStore::whenUpdated).
    bool isStoreUpdating() const;
    void whenStoreUpdated(QObject *context, std::function<void()> handler) const;

    // The whole calculation on the calling thread, through that thread's own
    // connection. Items sorted by date; each holds "Battery", "Charging" and
    // "Fully Charged" in that order.
    static QList<APChartItem> calculateData(
        const APSnapshotStore *store, const std::optional<APDateRange> &range, int interval);

    // The ICU pattern that names a bucket.
    static QString keyFormat(int interval);
    // The step, in seconds, that walks a range so that every bucket is met.
    static double enumerationInterval(int interval);

    static QString batteryTitle() { return QStringLiteral("Battery"); }
    static QString chargingTitle() { return QStringLiteral("Charging"); }
    static QString fullyChargedTitle() { return QStringLiteral("Fully Charged"); }

private:
    const APSnapshotStore *m_store = nullptr;
    std::unique_ptr<MWSerialQueue> m_queue;
};
