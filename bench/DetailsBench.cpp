#include "APChartModule.h"
#include "APDetailsModule.h"
#include "APDetailsRows.h"
#include "APModuleListViewController.h"
#include "APPowerUsageSampler.h"
#include "CannedPowerSources.h"
#include "FakePowerSupply.h"
#include "MWLineGraphView.h"
#include "MWNotificationCenter.h"
#include "PLSysfsPowerSources.h"

#include <QApplication>
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <benchmark/benchmark.h>
#include <cmath>

// The graph and the table refresh every second for as long as the window is
// open: a tick has to stay far below a millisecond. Drawn at twice the
// pixels, as on a high-density screen.
namespace {
constexpr qreal kPixelRatio = 2;

QImage canvasFor(const QWidget *widget)
{
    QImage image(widget->size() * kPixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kPixelRatio);
    return image;
}

// A current that wanders like a real one.
qint64 wander(int i)
{
    return -1200 - qint64(400 * std::sin(i * 0.05)) - (i % 7) * 30;
}

struct Shown
{
    CannedBattery canned;
    APPowerUsageSampler sampler {canned.battery.get()};
    MWNotificationCenter center;
    std::unique_ptr<APModuleListViewController> list
        = MWViewController::controller<APModuleListViewController>(
            APModuleContext {canned.battery.get(), nullptr, &center, &sampler});
    APDetailsModule *details = nullptr;
    APChartModule *chart = nullptr;
    QWidget window;

    Shown()
    {
        list->view()->setParent(&window);
        list->view()->resize(300, 10);
        list->updateModules();
        sampler.stop();
        details = list->module<APDetailsModule>();
        chart = list->module<APChartModule>();
        window.resize(300, list->view()->height());
        window.show();
        QApplication::processEvents();
    }

    void tick(int i)
    {
        CannedBattery::Values v;
        v.instantAmperage = wander(i);
        canned.sources->next = CannedBattery::reading(v);
        sampler.tick();
    }
};

// One tick of the graph as the module does it (sample, new scale, new
// line) and one repaint of the graph at the module's size.
void BM_ChartTick(benchmark::State &state)
{
    Shown shown;
    MWLineGraphView *graph = shown.chart->graphView();
    QImage image = canvasFor(graph);
    int i = 0;
    for (auto _ : state) {
        shown.tick(i++);
        QPainter painter(&image);
        graph->draw(painter);
    }
    state.counters["width"] = graph->width();
    state.counters["height"] = graph->height();
}
BENCHMARK(BM_ChartTick);

// The repaint alone.
void BM_ChartDraw(benchmark::State &state)
{
    Shown shown;
    for (int i = 0; i < APPowerUsageSamples::count; ++i)
        shown.tick(i);
    MWLineGraphView *graph = shown.chart->graphView();
    QImage image = canvasFor(graph);
    for (auto _ : state) {
        QPainter painter(&image);
        graph->draw(painter);
    }
}
BENCHMARK(BM_ChartDraw);

// The same tick drawn by Qt Charts: a line series over an area series with
// hidden axes, the 300 points replaced as a whole, the chart rendered.
void BM_ChartTickQtCharts(benchmark::State &state)
{
    auto *chart = new QChart; // owned by the view
    chart->legend()->hide();
    chart->setMargins(QMargins());
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    auto *upper = new QLineSeries;
    auto *area = new QAreaSeries(upper);
    area->setColor(QColor::fromRgbF(0, 0.48f, 1, 0.1f));
    area->setPen(QPen(QColor::fromRgbF(0, 0.48f, 1, 1), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    chart->addSeries(area);
    auto *x = new QValueAxis;
    auto *y = new QValueAxis;
    x->setRange(0, 300);
    x->setVisible(false);
    y->setVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    area->attachAxis(x);
    area->attachAxis(y);
    QChartView view(chart);
    view.setRenderHint(QPainter::Antialiasing);
    view.resize(300, 100);
    view.show();
    QApplication::processEvents();

    APPowerUsageSamples samples;
    QList<QPointF> points(APPowerUsageSamples::count);
    QImage image = canvasFor(&view);
    int i = 0;
    for (auto _ : state) {
        samples.append(std::fabs(double(wander(i++))));
        for (int k = 0; k < APPowerUsageSamples::count; ++k)
            points[k] = QPointF(k, samples.at(k));
        upper->replace(points);
        y->setRange(0, samples.scaleLength());
        QApplication::processEvents();
        QPainter painter(&image);
        view.render(&painter);
    }
}
BENCHMARK(BM_ChartTickQtCharts);

// One second of the details table: new rows, and a repaint of the table.
void BM_DetailsRefresh(benchmark::State &state)
{
    Shown shown;
    QWidget *table = shown.details->ui.tableView;
    QImage image = canvasFor(table);
    int i = 0;
    for (auto _ : state) {
        shown.tick(i++);
        QPainter painter(&image);
        table->render(&painter);
    }
}
BENCHMARK(BM_DetailsRefresh);

// What a tick costs while the window is hidden: one reading of the
// current from the kernel's files and one sample into the ring; the table
// and the graph wait.
void BM_HiddenTick(benchmark::State &state)
{
    FakePowerSupply fake;
    fake.addLaptop(false);
    APBattery battery(std::make_unique<PLSysfsPowerSources>(fake.root(), nullptr));
    APPowerUsageSampler sampler(&battery);
    MWNotificationCenter center;
    auto list = MWViewController::controller<APModuleListViewController>(
        APModuleContext {&battery, nullptr, &center, &sampler});
    list->view()->resize(300, 10);
    list->updateModules(); // built, never shown
    sampler.stop();
    for (auto _ : state)
        sampler.tick();
}
BENCHMARK(BM_HiddenTick);

// The rows alone: the formatting the table does every second.
void BM_DetailsRows(benchmark::State &state)
{
    CannedBattery canned;
    for (auto _ : state)
        benchmark::DoNotOptimize(APDetailsRows::rows(*canned.battery, -1234));
}
BENCHMARK(BM_DetailsRows);
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
