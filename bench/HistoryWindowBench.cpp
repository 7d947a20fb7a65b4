// Opening the year page of the power history window on a 5-year store:
// from the click on "Year" to the bars painted (calculation, hand-over to
// the main thread, graph reload and the first paint).
//   target: <= 300 ms in a Release build
#include "APChartWindowController.h"
#include "APSnapshotCalculator.h"
#include "APSnapshotStore.h"
#include "CyclingStore.h"
#include "MWStackedBarGraph.h"
#include "PLClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

constexpr int kMinutesPerYear = 525600;

// Five years of snapshots up to the pinned present.
std::unique_ptr<APSnapshotStore> makeFiveYearStore(const QString &folder, double now)
{
    const int minutes = 5 * kMinutesPerYear;
    return makeCyclingStore(folder + QStringLiteral("/Ampora.sqlite"), now - minutes * 60.0, minutes);
}

struct Fixture
{
    QTemporaryDir folder;
    std::unique_ptr<APSnapshotStore> store;
    std::unique_ptr<APChartWindowController> controller;

    Fixture()
    {
        // The end of November: the year page holds eleven full months.
        const double now = double(QDateTime(QDate(2026, 11, 30), QTime(18, 0)).toMSecsSinceEpoch()) / 1000.0;
        PLClock::setFixedNow(now);
        store = makeFiveYearStore(folder.path(), now);
        controller = MWWindowController::controller<APChartWindowController>();
        controller->setSnapshotCalculator(std::make_shared<APSnapshotCalculator>(store.get()));
        controller->window()->resize(660, 420);
        controller->window()->show();
        waitForResults([this] { controller->selectSegment(APHistoryPage::Day); });
    }

    // Runs `action` and returns once the page it asked for is on show.
    void waitForResults(const std::function<void()> &action)
    {
        QEventLoop loop;
        const QMetaObject::Connection done = QObject::connect(
            controller.get(), &APChartWindowController::resultsDidChange, &loop, &QEventLoop::quit);
        action();
        loop.exec();
        QObject::disconnect(done);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_OpenYearPageOn5YearStore(benchmark::State &state)
{
    Fixture &f = fixture();
    MWStackedBarGraph *graph = f.controller->ui.graphView;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        f.waitForResults([&f] { f.controller->selectSegment(APHistoryPage::Year); });
        graph->repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (graph->numberOfBars() != 12)
            state.SkipWithError("the year page has no 12 bars");
        f.waitForResults([&f] { f.controller->selectSegment(APHistoryPage::Day); });
    }
}
BENCHMARK(BM_OpenYearPageOn5YearStore)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("Target: the year page on a 5-year store painted within 300 ms of the click (Release).\n");
    benchmark::Shutdown();
    return 0;
}
