#pragma once

#include "APChartItem.h"
#include "APDateRange.h"

#include <QList>
#include <optional>

class APSnapshotStore;

// The power history computed the plain, slow way: one find per category with
// its store condition, a formatted key for every record, the key table filled
// in call order, and the sums passed through single precision where the
// stored values always were. The fast calculator must match it exactly.
QList<APChartItem> historyOracle(
    const APSnapshotStore &store, const std::optional<APDateRange> &range, int interval);
