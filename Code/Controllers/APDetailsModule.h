#pragma once

#include "APDetailsTableModel.h"
#include "APModule.h"
#include "ui_APDetailsModule.h"

class APBattery;
class APPowerUsageSampler;

// The battery details table: cycles, age, manufacture date, temperature,
// power, voltage and the live amperage. Refreshed on every tick of the
// sampler, so the amperage follows the battery second by second; while the
// window is hidden the refreshes wait for it to show again.
class APDetailsModule : public APModule
{
    Q_OBJECT

public:
    using Layout = Ui::APDetailsModule;
    Layout ui;

    APDetailsModule(APBattery *battery, APPowerUsageSampler *sampler, QObject *parent = nullptr);
    ~APDetailsModule() override;

    void mw_viewDidLoad() override;
    void update() override;

    // The table's height plus the header's.
    int height() const;
    int numberOfRowsInTableView() const;
    // The text of a cell; "---" when there is none.
    QString tableView(int column, int row) const;
    QList<QStringList> valuesArray() const { return m_values.valuesArray(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitTable();

    APBattery *m_battery;
    APPowerUsageSampler *m_sampler;
    APDetailsTableModel m_values;
    bool m_stale = true;
};
