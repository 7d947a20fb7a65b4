#pragma once

#include "APTableModule.h"
#include "ui_APTimeRemainingModule.h"

// How long the charge lasts: the system's estimate, then fixed-drain
// estimates for browsing, music, movies and standby.
class APTimeRemainingModule : public APTableModule
{
    Q_OBJECT

public:
    using Layout = Ui::APTimeRemainingModule;
    Layout ui;

    explicit APTimeRemainingModule(const APModuleContext &context, QObject *parent = nullptr);
    ~APTimeRemainingModule() override;

    // "1d 2h 3m", "1h 30m", or "0" for exactly zero.
    static QString timeStringWithMinutes(double minutes);
    static QStringList rowLabels();
    // The rows for a charge (mAh), whether it is charging and the system's
    // estimate (seconds; -1 still estimating, -2 on the power adapter).
    // `timeToFull` in seconds, negative when unknown; shown while charging.
    static QList<APValuesTableModel::Row> rows(
        quint64 currentCharge, bool isCharging, double estimate, double timeToFull = -1);

    void mw_viewDidLoad() override;
    void update() override;
};
