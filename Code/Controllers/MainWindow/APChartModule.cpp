#include "APChartModule.h"

#include "APBattery.h"
#include "APPowerUsageSampler.h"
#include "MWLineGraphView.h"
#include "PLClock.h"

#include <QEvent>
#include <cmath>

namespace {
// The line is the system blue; its area is the same blue at a
// single-precision tenth of its strength.
const QColor kLineColor = QColor::fromRgbF(0, 0.48f, 1, 1);
const QColor kFillColor = QColor::fromRgbF(0, 0.48f, 1, 0.1f);
constexpr double kLineWidth = 2;
// Before the first sample the scale sits above every placeholder.
constexpr MWLineGraphView::Range kFirstYRange {100, 2000};
} // namespace

APChartModule::APChartModule(const APModuleContext &context, QObject *parent)
    : APModule(parent)
    , m_battery(context.battery)
    , m_sampler(context.powerUsageSampler)
{ }

APChartModule::~APChartModule() = default;

void APChartModule::mw_viewDidLoad()
{
    APModule::mw_viewDidLoad();
    if (m_sampler) {
        connect(m_sampler, &APPowerUsageSampler::didSample, this, &APChartModule::updateChartData);
        m_sampler->start();
    }
    if (m_battery)
        connect(m_battery, &APBattery::didTick, this, &APChartModule::takePeriodicReading);
    setupCPUGraph();
    // The module list stacks its modules at their own heights.
    view()->setFixedHeight(ui.headerView->minimumHeight() + ui.plotArea->minimumHeight());
    view()->installEventFilter(this);
}

void APChartModule::setupCPUGraph()
{
    MWLineGraphView *graph = ui.graphView;
    // The plot reaches one pixel below the view, so the line along the
    // bottom of a quiet graph is not drawn.
    graph->setPadding(QMarginsF(0, 0, 0, -1));
    graph->setYRange(kFirstYRange);
    graph->setXRange({0, double(APPowerUsageSamples::count)});
    graph->setLineColor(kLineColor);
    graph->setLineWidth(kLineWidth);
    graph->setAreaFillColor(kFillColor);
    graph->setAreaBaseValue(0);
    graph->setDataSource(this);
}

double APChartModule::numberForPlot(int field, int recordIndex) const
{
    if (field == X)
        return double(recordIndex);
    return m_samples.at(recordIndex);
}

void APChartModule::updateChartData()
{
    record(m_sampler ? m_sampler->amperage() : 0.0, true);
}

void APChartModule::takePeriodicReading()
{
    // While the sampler ticks, its readings are the finer ones.
    if (!m_battery || (m_sampler && m_sampler->isRunning()))
        return;
    record(m_battery->lastPowerUsageRealtime(), false);
}

void APChartModule::record(double amperage, bool everySecond)
{
    if (m_battery && m_battery->isConnectedToPowerSource()) {
        m_paused = true;
        m_lastSampleAt.reset();
        showState();
        return;
    }
    m_paused = false;
    const double now = PLClock::nowSeconds();
    int seconds = 1;
    if (m_lastSampleAt && now - *m_lastSampleAt <= longestJoin) {
        seconds = int(std::lround(now - *m_lastSampleAt));
        // A tick of the sampler is one second, however early it fires.
        if (everySecond)
            seconds = std::max(seconds, 1);
    }
    if (seconds < 1) {
        showState();
        return;
    }
    m_samples.appendStretch(std::fabs(amperage), seconds);
    m_lastSampleAt = now;
    showState();
    redraw();
}

void APChartModule::showState()
{
    // Showing and hiding children of a hidden window would lay it out for
    // nobody: the state is shown when the window is.
    if (!isViewLoaded() || !view()->isVisible()) {
        m_stale = true;
        return;
    }
    ui.pausedLabel->setVisible(m_paused);
    ui.graphView->setVisible(!m_paused);
    ui.minLabel->setVisible(!m_paused);
    ui.maxLabel->setVisible(!m_paused);
}

void APChartModule::redraw()
{
    if (!isViewLoaded() || !view()->isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    if (m_samples.taken() == 0)
        return;
    // While the scale holds, the graph only moves on by one sample.
    const MWLineGraphView::Range scale {0, m_samples.scaleLength()};
    if (ui.graphView->yRange() == scale) {
        ui.graphView->reloadDataScrolled();
    } else {
        ui.graphView->setYRange(scale);
        ui.graphView->reloadData();
    }
    const QString top = m_samples.topText();
    ui.maxLabel->setText(top);
    ui.graphView->setAccessibleDescription(
        tr("Current over the last five minutes; latest %1 mA, scale top %2 mA")
            .arg(QString::number(std::llround(m_samples.at(APPowerUsageSamples::count - 1))), top));
}

bool APChartModule::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched == view() && m_stale) {
        showState();
        redraw();
    }
    return APModule::eventFilter(watched, event);
}

#include "moc_APChartModule.cpp"
