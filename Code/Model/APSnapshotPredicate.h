#pragma once

#include "APSnapshot.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

// A condition on snapshots, built only from fixed column names and bound
// values: it renders to SQL with "?" placeholders and evaluates in memory
// with SQL's three-valued logic (a comparison with a missing value is
// neither true nor false), so both forms select the same records.
class APSnapshotPredicate
{
public:
    enum class Field { Date, ChargeLevel, IsCharging, IsConnectedToPowerSource, IsFullyCharged };
    enum class Comparison { Equal, Less, LessOrEqual, GreaterOrEqual };

    static APSnapshotPredicate compare(Field field, Comparison comparison, double value);
    static APSnapshotPredicate isNull(Field field);
    static APSnapshotPredicate andPredicate(
        const APSnapshotPredicate &left, const APSnapshotPredicate &right);
    static APSnapshotPredicate orPredicate(const APSnapshotPredicate &left, const APSnapshotPredicate &right);

    // "date >= start AND date <= end", both ends inclusive.
    static APSnapshotPredicate dateRange(const QDateTime &start, const QDateTime &end);
    static APSnapshotPredicate dateRange(double start, double end);
    // The three categories of the power history. The flags are stored as the
    // numbers 0 and 1.
    // isConnectedToPowerSource = 0
    static APSnapshotPredicate onBattery();
    // isCharging = 1 AND (chargeLevel IS NULL OR chargeLevel < 100)
    static APSnapshotPredicate charging();
    // (chargeLevel = 100 OR isFullyCharged = 1) AND isConnectedToPowerSource = 1
    static APSnapshotPredicate fullyCharged();

    // The SQL text; every value is a "?" whose value is in bindings(), in order.
    QString sql() const;
    QList<double> bindings() const;
    bool evaluate(const APSnapshot &snapshot) const;

private:
    struct Node;
    explicit APSnapshotPredicate(std::shared_ptr<const Node> node);
    std::shared_ptr<const Node> m_node;
};
