#pragma once

#include "APCommandLine.h"

#include <QDateTime>
#include <QList>
#include <QTextStream>

class APSnapshotStore;
struct PLPowerSupplyDevice;

// `ampora --metrics [--store FILE]`: the batteries and their history in the
// Prometheus text format, for node_exporter's textfile collector. The metric
// names are a stable interface (see the README). Reads the power supply and,
// when there is one, the history store; changes nothing.
class APMetricsCommand
{
public:
    static int run(const APCommandLine::Options &options, QTextStream &out, QTextStream &err);

    // The metrics of these supplies and, when given, of this store's history
    // as it stands at `now`.
    static QString metrics(const QList<PLPowerSupplyDevice> &devices, const APSnapshotStore *store,
        double wearThresholdPercent, const QDateTime &now);
};
