#pragma once

#include "APModule.h"
#include "APModuleContext.h"
#include "APPowerUsageSamples.h"
#include "MWLineGraphDataSource.h"
#include "ui_APChartModule.h"

// The live power graph: the battery's current over the last five minutes,
// one sample a second on battery. On external power it pauses and says so,
// keeping the samples it has; they live in memory only. Samples are taken
// while the window is hidden too, but drawn only when it shows.
class APChartModule : public APModule, public MWLineGraphDataSource
{
    Q_OBJECT

public:
    using Layout = Ui::APChartModule;
    Layout ui;

    explicit APChartModule(const APModuleContext &context, QObject *parent = nullptr);
    ~APChartModule() override;

    void mw_viewDidLoad() override;
    // The module list's refresh: the graph keeps its own beat instead.
    void update() override { }

    // One tick: pause on external power, else take the sample and redraw.
    void updateChartData();
    void setupCPUGraph();

    int numberOfRecords() const override { return APPowerUsageSamples::count; }
    double numberForPlot(int field, int recordIndex) const override;

    const APPowerUsageSamples &samples() const { return m_samples; }
    bool isPaused() const { return m_paused; }
    MWLineGraphView *graphView() const { return ui.graphView; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showState();
    void redraw();

    APBattery *m_battery;
    APPowerUsageSampler *m_sampler;
    APPowerUsageSamples m_samples;
    bool m_paused = false;
    bool m_stale = false;
};
