#pragma once

#include "APTableModule.h"
#include "ui_APDetailsModule.h"

class APPowerUsageSampler;

// The battery details table: cycles, age, manufacture date, temperature,
// power, voltage and the live amperage, then each battery on its own where
// there are several. Refreshed on every tick of the sampler, so the amperage
// follows the battery second by second; while the window is hidden the
// refreshes wait for it to show again.
class APDetailsModule : public APTableModule
{
    Q_OBJECT

public:
    using Layout = Ui::APDetailsModule;
    Layout ui;

    explicit APDetailsModule(const APModuleContext &context, QObject *parent = nullptr);
    ~APDetailsModule() override;

    void mw_viewDidLoad() override;
    void update() override;

    int numberOfRowsInTableView() const;
    // The text of a cell; "---" when there is none.
    QString tableView(int column, int row) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
