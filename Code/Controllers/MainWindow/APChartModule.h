#pragma once

#include "APModule.h"
#include "APModuleContext.h"
#include "APPowerUsageSamples.h"
#include "MWLineGraphDataSource.h"
#include "ui_APChartModule.h"

#include <optional>

// The live power graph: the battery's current over the last five minutes,
// one sample a second on battery. On external power it pauses and says so,
// keeping the samples it has; they live in memory only. While the window is
// hidden the one-second sampler rests and the graph keeps its five minutes
// from the battery's periodic re-read instead, each reading standing for the
// seconds since the one before; drawing waits until the window shows.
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
    // The battery's periodic re-read, used while the sampler rests.
    void takePeriodicReading();
    // The longest time between two readings that the graph joins by a line;
    // after a longer one (a sleep) it goes on as after a pause.
    static constexpr double longestJoin = 45.0;
    void setupCPUGraph();

    int numberOfRecords() const override { return APPowerUsageSamples::count; }
    double numberForPlot(int field, int recordIndex) const override;

    const APPowerUsageSamples &samples() const { return m_samples; }
    bool isPaused() const { return m_paused; }
    MWLineGraphView *graphView() const { return ui.graphView; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void record(double amperage, bool everySecond);
    void showState();
    void redraw();

    APBattery *m_battery;
    APPowerUsageSampler *m_sampler;
    APPowerUsageSamples m_samples;
    bool m_paused = false;
    bool m_stale = false;
    // When the newest sample was taken; none before the first and after a
    // pause.
    std::optional<double> m_lastSampleAt;
};
