/*
 * Tests the battery window's module list on a canned battery: the details table, the live
 * power-usage chart, the sampler that drives both, APBattery's realtime reads on a fake sysfs
 * tree, and the scrolling line graph. The Modules fixture builds the list in a shown window and
 * stops its sampler. Each test then steps time with tickWith, which queues the next canned reading
 * and calls tick. The tests check read counts, which table rows change, what happens while hidden
 * or on external power, and which pixels and threads painting touched.
 */
#include "APChartModule.h"
#include "APDetailsModule.h"
#include "APModuleListViewController.h"
#include "APPowerUsageSampler.h"
#include "APTableModule.h"
#include "CannedPowerSources.h"
#include "FakePowerSupply.h"
#include "MWAppearancePalette.h"
#include "MWLineGraphView.h"
#include "MWNotificationCenter.h"
#include "PLClock.h"
#include "PLSysfsPowerSources.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <unicode/locid.h>

namespace {
using Values = CannedBattery::Values;
// Index of the newest sample; the chart fills from the right edge, so older samples sit at lower
// indices.
constexpr int kLast = APPowerUsageSamples::count - 1;
// Rows of the details table holding the current and the date; tableView takes the column first,
// then the row.
constexpr int kAmperageRow = 6;
constexpr int kDateRow = 2;

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    // Only the widget passed in is watched, not its children.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets each paint through; the counter only observes.
        return false;
    }
};

// The module list on one battery and one sampler, in a shown window, as
// the main window holds it.
struct Modules
{
    CannedBattery canned;
    APPowerUsageSampler sampler;
    MWNotificationCenter center;
    std::unique_ptr<APModuleListViewController> list;
    APDetailsModule *details = nullptr;
    APChartModule *chart = nullptr;
    QWidget window;

    explicit Modules(const Values &values = {})
        : canned(values)
        , sampler(canned.battery.get())
    {
        // Built from the same kind of context the main window passes, with this sampler, so the
        // modules share its readings.
        list = MWViewController::controller<APModuleListViewController>(
            APModuleContext {canned.battery.get(), nullptr, &center, &sampler});
        list->view()->setParent(&window);
        list->view()->resize(300, 10);
        list->updateModules();
        // Stopped right after the modules are built, so no timer tick lands between a test's
        // steps.
        sampler.stop(); // the tests tick by hand
        details = list->module<APDetailsModule>();
        chart = list->module<APChartModule>();
        EXPECT_TRUE(details && chart);
        // The window takes the height the module list settled on after updateModules. It is shown
        // and exposed before any test runs, since several modules behave differently while hidden.
        window.resize(300, list->view()->height());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QString amperageShown() const { return details->tableView(1, kAmperageRow); }
    // Only the current is set; the other values keep their defaults unless the caller passes its
    // own, as the external-power tests do.
    void tickWith(qint64 instantAmperage, Values values = {})
    {
        values.instantAmperage = instantAmperage;
        canned.sources->next = CannedBattery::reading(values);
        sampler.tick();
    }
};
} // namespace

TEST(APDetailsModule, ShowsTheSevenRowsAndAHeightThatFitsThem)
{
    Modules m;
    EXPECT_EQ(m.details->numberOfRowsInTableView(), 7);
    EXPECT_EQ(m.details->tableView(0, 0), QStringLiteral("Cycles"));
    EXPECT_EQ(m.details->tableView(1, 0), QStringLiteral("312"));
    EXPECT_EQ(m.details->tableView(2, 0), QStringLiteral("---")) << "a column the table does not have";
    // The expected height grows with the row count: seven rows give 30 + 140 = 170, and the view
    // must match the module's own height.
    EXPECT_EQ(m.details->height(), 30 + 7 * 20);
    EXPECT_EQ(m.details->view()->height(), m.details->height());
}

TEST(APTableModule, TablesFollowTheWindowsSchemeLive)
{
    Modules m;
    QList<QTableView *> tables;
    // Only modules that are table modules count; the three found are checked against each palette.
    for (const auto &module : m.list->modulesArray())
        if (qobject_cast<APTableModule *>(module.get()))
            tables << module->view()->findChild<QTableView *>();
    ASSERT_EQ(tables.size(), 3) << "health, time remaining, details";
    // Dark, light, then dark again, so a table that followed only the first change would fail.
    for (const bool dark : {true, false, true}) {
        const QPalette palette = mw_appearancePalette(dark);
        m.window.setPalette(palette);
        for (QTableView *table : tables) {
            SCOPED_TRACE(table->parentWidget()->metaObject()->className());
            for (const QPalette::ColorRole role : {QPalette::Base, QPalette::AlternateBase, QPalette::Text})
                EXPECT_EQ(table->palette().color(role), palette.color(role))
                    << (dark ? "dark " : "light ") << int(role);
        }
    }
}

TEST(APDetailsModule, OneReadingATickServesBothModules)
{
    Modules m;
    // Counters are read after construction, so only the tick's own reads are counted.
    const int before = m.canned.sources->realtimeReads;
    const int fullReads = m.canned.sources->reads;
    m.tickWith(-900);
    EXPECT_EQ(m.canned.sources->realtimeReads - before, 1);
    EXPECT_EQ(m.canned.sources->reads, fullReads) << "a tick reads the current alone";
    EXPECT_EQ(m.amperageShown(), QStringLiteral("-900 mA"));
    // The table shows the signed current in mA, while the chart stores its magnitude, 900.
    EXPECT_EQ(m.chart->samples().at(kLast), 900);
}

TEST(APDetailsModule, ATickRedrawsOnlyTheRowsThatChanged)
{
    Modules m;
    // A first tick happens before the spy starts, so the first case is a real change from -900 to
    // -1250.
    m.tickWith(-900);
    QSignalSpy changes(m.details->tableModel(), &QAbstractItemModel::dataChanged);
    struct Case
    {
        const char *name;
        qint64 amperage;
        QList<int> rows;
    };
    const Case cases[] = {{"new amperage", -1250, {kAmperageRow}}, {"same amperage", -1250, {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        changes.clear();
        m.tickWith(c.amperage);
        QList<int> rows;
        // Each dataChanged signal carries a top-left and a bottom-right index; every row in
        // between is collected.
        for (const QList<QVariant> &change : changes) {
            const auto first = change.at(0).value<QModelIndex>();
            const auto last = change.at(1).value<QModelIndex>();
            for (int row = first.row(); row <= last.row(); ++row)
                rows << row;
        }
        EXPECT_EQ(rows, c.rows);
    }
    EXPECT_EQ(m.amperageShown(), QStringLiteral("-1250 mA"));
}

TEST(APDetailsModule, AHiddenTableWaitsForTheWindow)
{
    Modules m;
    m.tickWith(-900);
    m.window.hide();
    // The -1700 reading is never shown, because the table catches up with the latest reading only.
    m.tickWith(-1700);
    m.tickWith(-1800);
    EXPECT_EQ(m.amperageShown(), QStringLiteral("-900 mA")) << "nothing rebuilt while hidden";
    m.window.show();
    EXPECT_EQ(m.amperageShown(), QStringLiteral("-1800 mA")) << "the latest reading, as soon as it shows";
}

TEST(APDetailsModule, ALocaleChangeReformatsTheDateAtOnce)
{
    const icu::Locale previous = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    // The ICU default locale decides the date format; the status is not checked here.
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    Modules m;
    m.details->update();
    EXPECT_EQ(m.details->tableView(1, kDateRow), QStringLiteral("Mar 14, 2022"));

    icu::Locale::setDefault(icu::Locale("de_DE"), status);
    QEvent change(QEvent::LocaleChange);
    // The date must change on the locale-change event alone, with no tick in between.
    QApplication::sendEvent(qApp, &change);
    EXPECT_EQ(m.details->tableView(1, kDateRow), QStringLiteral("14.03.2022"));
    // Restores the locale for later tests. The checks above use EXPECT, so this line is reached
    // even when they fail.
    icu::Locale::setDefault(previous, status);
}

TEST(APChartModule, SamplesLandAtTheRightEdge)
{
    Modules m;
    // Five ticks of -100 to -500 mA fill the last five slots, with the newest at kLast.
    for (int i = 1; i <= 5; ++i)
        m.tickWith(-100 * i);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m.chart->samples().at(kLast - i), 500 - 100 * i);
    EXPECT_EQ(m.chart->samples().at(kLast - 5), APPowerUsageSamples::placeholder);
    // The maximum label is 10 % above the largest sample, 500 × 1.1 = 550, and the y range runs up
    // to that same top.
    EXPECT_EQ(m.chart->ui.maxLabel->text(), QStringLiteral("550"));

    const MWLineGraphView *graph = m.chart->graphView();
    EXPECT_EQ(graph->yRange().length, m.chart->samples().top());
    const QPointF newest = graph->pointFor(kLast, 500);
    // Index kLast sits at 299/300 of the width. A value of 500 against a top of 550 sits 1/1.1 of
    // the plot height up from the bottom.
    EXPECT_NEAR(newest.x(), graph->width() * 299.0 / 300.0, 0.01);
    EXPECT_NEAR(newest.y(), graph->plotArea().bottom() - graph->plotArea().height() / 1.1, 0.01);
}

TEST(APPowerUsageSampler, RestsWhileNobodyCouldSeeAReading)
{
    Modules m;
    // The sampler runs on its own timer here. Each step sets the adapter state and visibility,
    // lets events run, and checks whether the sampler keeps running.
    m.sampler.start();
    Values plugged;
    plugged.external = true;
    plugged.charging = true;
    struct Step
    {
        const char *name;
        bool shown;
        bool adapter;
        bool ticking;
    };
    // The sampler runs only while shown, on battery or on the adapter alike; hiding stops it
    // whatever the power source.
    const Step steps[] = {
        {"shown on battery", true, false, true},
        {"hidden on battery: the graph lives on the periodic re-read", false, false, false},
        {"shown again", true, false, true},
        {"hidden on the adapter", false, true, false},
        {"shown on the adapter: the details move", true, true, true},
        {"hidden again", false, true, false},
        {"unplugged while hidden", false, false, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        m.canned.set(step.adapter ? plugged : Values {});
        m.window.setVisible(step.shown);
        QCoreApplication::processEvents();
        EXPECT_EQ(m.sampler.isRunning(), step.ticking);
    }

    // A reading from before the rest is not shown as the current of now.
    m.window.show();
    QCoreApplication::processEvents();
    // With -400 shown, the window is hidden and -900 is queued. Showing again must take a fresh
    // reading rather than redisplay -400.
    m.tickWith(-400);
    m.window.hide();
    QCoreApplication::processEvents();
    Values later;
    later.instantAmperage = -900;
    m.canned.sources->next = CannedBattery::reading(later);
    m.window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(m.amperageShown(), QStringLiteral("-900 mA"));

    // Once stopped by hand, the sampler must not be restarted by the window being shown.
    m.sampler.stop();
    m.window.hide();
    m.window.show();
    EXPECT_FALSE(m.sampler.isRunning()) << "a stopped sampler stays stopped";
}

TEST(APChartModule, PausesOnExternalPowerAndResumesWithoutAGap)
{
    Modules m;
    m.tickWith(-400);
    m.tickWith(-500);

    Values plugged;
    plugged.external = true;
    plugged.charging = true;
    m.canned.set(plugged);
    // Two ticks while charging on the adapter: the chart pauses and takes no samples, and the
    // details show "---" for the current.
    m.tickWith(1900, plugged);
    m.tickWith(1900, plugged);
    EXPECT_TRUE(m.chart->isPaused());
    EXPECT_TRUE(m.chart->ui.pausedLabel->isVisible());
    EXPECT_FALSE(m.chart->graphView()->isVisible());
    EXPECT_FALSE(m.chart->ui.maxLabel->isVisible());
    EXPECT_EQ(m.chart->samples().at(kLast), 500) << "no sample while paused, the old ones kept";
    EXPECT_EQ(m.amperageShown(), QStringLiteral("---"));

    Values unplugged;
    m.canned.set(unplugged);
    // After unplugging, 600 goes right after 500 with nothing between them, so there are three
    // samples in all: 400, 500 and 600.
    m.tickWith(-600);
    EXPECT_FALSE(m.chart->isPaused());
    EXPECT_FALSE(m.chart->ui.pausedLabel->isVisible());
    EXPECT_TRUE(m.chart->graphView()->isVisible());
    EXPECT_EQ(m.chart->samples().at(kLast), 600);
    EXPECT_EQ(m.chart->samples().at(kLast - 1), 500);
    EXPECT_EQ(m.chart->samples().taken(), 3);
}

TEST(APChartModule, AHiddenGraphSamplesButNeitherPaintsNorLaysOut)
{
    Modules m;
    m.tickWith(-400);
    QApplication::processEvents();
    // Counting starts after the shown window's pending paints are processed, so only paints made
    // while hidden would count.
    PaintCounter counter(m.chart->graphView());
    m.window.hide();
    for (int i = 0; i < 3; ++i)
        m.tickWith(-1000);
    Values plugged;
    plugged.external = true;
    m.canned.set(plugged);
    // The plugged tick is not sampled: taken stays at 4, the first tick plus the three of -1000.
    m.tickWith(0, plugged);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(m.chart->samples().taken(), 4) << "sampling goes on";
    EXPECT_FALSE(m.chart->ui.pausedLabel->isVisibleTo(m.chart->view())) << "the paused state waits too";

    m.window.show();
    EXPECT_TRUE(m.chart->ui.pausedLabel->isVisible());
    // On show, the paused label appears and the max label reflects the hidden samples: 1000 × 1.1
    // = 1100.
    EXPECT_EQ(m.chart->ui.maxLabel->text(), QStringLiteral("1100"));
}

namespace {
// Where a window was painted, in its own coordinates: every widget's paint
// region, as the backing store asked for it.
class PaintedArea : public QObject
{
public:
    explicit PaintedArea(QWidget *window)
        : m_window(window)
    {
        // Children present now are watched too; widgets created later would be missed.
        window->installEventFilter(this);
        for (QWidget *child : window->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    QRegion painted;
    QStringList widgets;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *widget = static_cast<QWidget *>(watched);
            // Each paint region is in the widget's own coordinates, so it is moved by the widget's
            // offset in the window before being added.
            const QPoint offset = widget == m_window ? QPoint() : widget->mapTo(m_window, QPoint());
            painted += static_cast<QPaintEvent *>(event)->region().translated(offset);
            // Names are kept only to explain a failure.
            widgets << widget->objectName();
        }
        return false;
    }

private:
    QWidget *m_window;
};
} // namespace

// How often Qt's painting threads went to sleep, all of them together; a
// thread that was not there yet counts what it did since it started.
std::map<QString, qint64> paintingThreadSwitches()
{
    std::map<QString, qint64> switches;
    // Reads Linux's /proc, where each entry under /proc/self/task is a thread of this process.
    for (const QString &task :
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        // Only threads whose name starts with "Thread (pooled)" are kept.
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("Thread (pooled)"))
            continue;
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        // mid(24) skips the 24 characters of "voluntary_ctxt_switches:". The map is keyed by
        // thread id, so a newly started pooled thread also makes two maps differ.
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                switches[task] = line.mid(24).trimmed().toLongLong();
    }
    return switches;
}

// Shown, a tick repaints the graph and the amperage row and nothing else;
// the graph moves its picture on and draws only the newest sample, on the
// painting thread alone.
TEST(APChartModule, AShownTickRepaintsOnlyTheGraphAndTheAmperageRow)
{
    Modules m;
    m.tickWith(-900);
    m.tickWith(-800);
    // Two ticks and an event pass come first, so the graph has a picture to scroll and nothing
    // left pending gets painted during the measured tick.
    QApplication::processEvents();
    PaintedArea area(&m.window);
    const std::map<QString, qint64> threadsBefore = paintingThreadSwitches();
    m.tickWith(-850);
    QApplication::processEvents();
    // Equal maps mean no pooled thread went to sleep again during the tick, so none woke for it.
    EXPECT_EQ(paintingThreadSwitches(), threadsBefore) << "painting threads woke for the tick";

    MWLineGraphView *graph = m.chart->graphView();
    const QRect graphRect(graph->mapTo(&m.window, QPoint()), graph->size());
    auto *table = m.details->view()->findChild<QTableView *>();
    ASSERT_TRUE(table);
    const QModelIndex amperage = table->model()->index(kAmperageRow, 1);
    // The row rectangle joins both columns of the amperage row, label and value, in viewport
    // coordinates, and is then mapped into the window.
    const QRect row = table->visualRect(amperage).united(table->visualRect(amperage.siblingAtColumn(0)));
    const QRect rowRect(table->viewport()->mapTo(&m.window, row.topLeft()), row.size());

    EXPECT_TRUE(area.painted.intersects(graphRect)) << "the graph moved on";
    EXPECT_TRUE(area.painted.intersects(rowRect)) << "the amperage row changed";
    // Whatever was painted outside the graph and that row is left over here, and it must be empty.
    const QRegion elsewhere = area.painted.subtracted(QRegion(graphRect).united(rowRect));
    EXPECT_TRUE(elsewhere.isEmpty()) << "painted beyond what changed: " << elsewhere.boundingRect().x() << ","
                                     << elsewhere.boundingRect().y() << " "
                                     << elsewhere.boundingRect().width() << "x"
                                     << elsewhere.boundingRect().height() << " by "
                                     << area.widgets.join(u' ').toStdString();
    EXPECT_TRUE(graph->lastDrawWasScrolled()) << "only the newest sample drawn";
}

// The window shown for two minutes, hidden for three on battery with only
// the battery's 15-second re-read, then shown again: the graph reads back
// five full minutes as one line, with no gap and no zero.
TEST(APChartModule, KeepsFiveMinutesFromThePeriodicReadingWhileHidden)
{
    struct PinnedClock
    {
        // Pins the clock for the whole test and releases it on destruction, even after a failed
        // check.
        PinnedClock() { PLClock::setFixedNow(1.8e9); }
        ~PinnedClock() { PLClock::setFixedNow(std::nullopt); }
    } clock;
    Modules m;
    const auto periodicReading = [&](qint64 instantAmperage) {
        // Simulates the battery's periodic re-read: the clock moves one re-read period, the next
        // reading is queued, and ticked is emitted as the sources would emit it.
        PLClock::advance(PLPowerSources::kTickSeconds);
        Values values;
        values.instantAmperage = instantAmperage;
        m.canned.sources->next = CannedBattery::reading(values);
        Q_EMIT m.canned.sources->ticked();
    };

    // 120 one-second ticks at -1000 make the first two minutes, 120 samples.
    for (int i = 0; i < 120; ++i) {
        PLClock::advance(1);
        m.tickWith(-1000);
    }
    const int readsWhileShown = m.canned.sources->reads;
    const int realtimeReadsWhileShown = m.canned.sources->realtimeReads;
    m.window.hide();
    QApplication::processEvents();
    for (int k = 1; k <= 12; ++k)
        periodicReading(-1000 - 100 * k); // 3 minutes, up to 2200 mA
    // The 120 shown samples plus twelve hidden periods make 300, so the hidden minutes are filled
    // at one sample per second.
    EXPECT_EQ(m.chart->samples().taken(), 300);
    EXPECT_EQ(m.canned.sources->reads - readsWhileShown, 12) << "one look at the re-read each, no more";
    EXPECT_EQ(m.canned.sources->realtimeReads, realtimeReadsWhileShown) << "the hidden details rest";

    m.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m.window));
    PLClock::advance(1);
    // Two shown ticks at -2250 push the last periodic value, 2200, to kLast - 2.
    m.tickWith(-2250);
    PLClock::advance(1);
    m.tickWith(-2250);

    std::vector<double> line;
    for (int i = 0; i < APPowerUsageSamples::count; ++i)
        line.push_back(m.chart->samples().at(i));
    EXPECT_EQ(line[0], 1000) << "the shown minutes reach back to the start";
    for (int i = 0; i < APPowerUsageSamples::count; ++i) {
        SCOPED_TRACE(i);
        // Every slot is at least 1000, and neighbours differ by at most 50 across the whole
        // window.
        EXPECT_GE(line[size_t(i)], 1000.0) << "no gap and no drop to zero";
        if (i > 0) {
            EXPECT_LE(std::fabs(line[size_t(i)] - line[size_t(i - 1)]), 50.0) << "one line";
        }
    }
    EXPECT_EQ(line[kLast - 2], 2200) << "the last periodic reading, where it was taken";
    EXPECT_EQ(line[kLast], 2250);
    // 2250 × 1.1 = 2475.
    EXPECT_EQ(m.chart->ui.maxLabel->text(), QStringLiteral("2475"));

    // A sleep is no stretch to draw a line across: the graph goes on as
    // after a pause.
    PLClock::advance(600);
    m.tickWith(-900);
    // After 600 s with no tick, the new value sits right after the old one rather than stretching
    // a line across the gap.
    EXPECT_EQ(m.chart->samples().at(kLast - 1), 2250);
    EXPECT_EQ(m.chart->samples().at(kLast), 900);
}

TEST(APChartModule, TheModuleListRefreshLeavesTheGraphAlone)
{
    Modules m;
    m.tickWith(-400);
    // Refreshing the chart module must not reset or refill its samples.
    m.chart->update();
    EXPECT_EQ(m.chart->samples().taken(), 1);
    EXPECT_EQ(m.chart->numberOfRecords(), 300);
    // X maps an index to itself; Y at kLast is the newest sample, 400.
    EXPECT_EQ(m.chart->numberForPlot(MWLineGraphDataSource::X, 17), 17);
    EXPECT_EQ(m.chart->numberForPlot(MWLineGraphDataSource::Y, kLast), 400);
}

TEST(APPowerUsageSampler, TicksOnItsOwnOnceStarted)
{
    CannedBattery canned;
    APPowerUsageSampler sampler(canned.battery.get());
    EXPECT_FALSE(sampler.isRunning());
    sampler.start();
    // Starting twice leaves it simply running.
    sampler.start();
    EXPECT_TRUE(sampler.isRunning());
    int ticks = 0;
    QObject::connect(&sampler, &APPowerUsageSampler::didSample, &sampler, [&] { ++ticks; });
    // qWaitFor polls for up to 3000 ms for the first sample from the sampler's own timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks == 1; }, 3000));
    // That one tick made exactly one realtime read.
    EXPECT_EQ(canned.sources->realtimeReads, 1);
    sampler.stop();
    EXPECT_FALSE(sampler.isRunning());
}

// On the kernel's files the live current is read alone: the charge, status
// and everything else wait for the battery's next full re-read.
TEST(APBatteryRealtime, ReadsOnlyTheCurrent)
{
    FakePowerSupply fake;
    fake.addLaptop(false);
    APBattery battery(std::make_unique<PLSysfsPowerSources>(fake.root(), nullptr));
    // -1200 is the laptop fixture's current on battery; discharging reads negative.
    EXPECT_EQ(battery.powerUsageRealtime(), -1200);

    // current_now is in microamperes, so 2345000 is 2345 mA.
    fake.setAttribute(QStringLiteral("BAT0"), QStringLiteral("current_now"), QStringLiteral("2345000"));
    // The capacity change is picked up only by a full update, not by the realtime read.
    fake.setCapacity(12);
    EXPECT_EQ(battery.powerUsageRealtime(), -2345);
    EXPECT_DOUBLE_EQ(battery.chargeLevel(), 0.57) << "the charge was not read again";

    battery.update();
    EXPECT_DOUBLE_EQ(battery.chargeLevel(), 0.12);
}

TEST(APBatteryRealtime, APowerReportingBatteryReadsPowerAndVoltage)
{
    FakePowerSupply fake;
    fake.addSupply(QStringLiteral("BAT0"), FakePowerSupply::energyBattery());
    fake.addSupply(QStringLiteral("AC"), FakePowerSupply::adapter(false));
    APBattery battery(std::make_unique<PLSysfsPowerSources>(fake.root(), nullptr));
    // With power and voltage reported instead of a current, the current is power over voltage:
    // 8.55 / 11.7 = 0.731 A.
    EXPECT_EQ(battery.powerUsageRealtime(), -731); // 8.55 W at 11.7 V

    fake.setAttribute(QStringLiteral("BAT0"), QStringLiteral("power_now"), QStringLiteral("11700000"));
    // 11.7 W at 11.7 V is exactly 1000 mA.
    EXPECT_EQ(battery.powerUsageRealtime(), -1000);
    fake.setAttribute(QStringLiteral("BAT0"), QStringLiteral("voltage_now"), QStringLiteral("11000000"));
    // 11.7 W at 11.0 V is 1063.6 mA, rounded to 1064.
    EXPECT_EQ(battery.powerUsageRealtime(), -1064);
}

namespace {
// A ring of values as the live graph holds them.
struct Ring : MWLineGraphDataSource
{
    // Feeds the graph the index as X and the stored sample as Y, over all count slots.
    APPowerUsageSamples samples;
    int numberOfRecords() const override { return APPowerUsageSamples::count; }
    double numberForPlot(int field, int index) const override
    {
        return field == X ? double(index) : samples.at(index);
    }
};

QImage drawn(MWLineGraphView &graph, qreal ratio)
{
    // The image is size × ratio device pixels with that ratio set, so the painter works in the
    // graph's logical coordinates.
    QImage image((QSizeF(graph.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    graph.draw(painter);
    return image;
}

void styleLikeTheChart(MWLineGraphView &graph, const Ring &ring, QSize size)
{
    graph.resize(size);
    // Every graph compared gets the same settings, so a scrolled drawing and a fresh drawing
    // differ only in how they were produced.
    graph.setPadding(QMarginsF(0, 0, 0, -1));
    graph.setXRange({0, 300});
    graph.setYRange({0, 2000});
    graph.setLineWidth(2);
    graph.setLineColor(QColor::fromRgbF(0, 0.48f, 1, 1));
    graph.setAreaFillColor(QColor::fromRgbF(0, 0.48f, 1, 0.1f));
    graph.setDataSource(&ring);
}
} // namespace

// Moving the picture on by a sample draws what a full drawing draws, and
// where the shift would not land on whole pixels it draws it all.
TEST(MWLineGraphView, ScrollingDrawsWhatAFullDrawingDraws)
{
    struct Case
    {
        QSize size;
        qreal ratio;
        bool scrolls;
    };
    // At 300 wide over an x range of 300, one sample is one logical pixel, a whole pixel at ratio
    // 1 and two at ratio 2. At 290 wide it is about 0.967 px, so a full redraw is expected.
    for (const Case c :
        {Case {{300, 100}, 1, true}, Case {{300, 100}, 2, true}, Case {{290, 100}, 1, false}}) {
        Ring live;
        MWLineGraphView graph;
        styleLikeTheChart(graph, live, c.size);
        for (int i = 0; i < 40; ++i)
            live.samples.append(800 + (i * 37) % 500);
        // A first full drawing gives the view a picture to scroll from.
        drawn(graph, c.ratio);
        for (int i = 0; i < 3; ++i) {
            live.samples.append(900 + 300 * (i % 2));
            // Three samples are appended, each followed by a scrolled reload.
            graph.reloadDataScrolled();
        }
        const QImage scrolled = drawn(graph, c.ratio);
        EXPECT_EQ(graph.lastDrawWasScrolled(), c.scrolls) << c.size.width() << "@" << c.ratio;

        MWLineGraphView fresh;
        styleLikeTheChart(fresh, live, c.size);
        // A fresh graph over the same ring draws everything from scratch; the two images must be
        // identical pixel for pixel.
        EXPECT_TRUE(drawn(fresh, c.ratio) == scrolled) << c.size.width() << "@" << c.ratio;
    }
}

TEST(APModuleListViewController, KeepsTheLiveReadingWhenItsOwnerGivesNone)
{
    CannedBattery canned;
    MWNotificationCenter center;
    // No sampler is passed in the context, unlike the Modules fixture.
    auto list = MWViewController::controller<APModuleListViewController>(
        APModuleContext {canned.battery.get(), nullptr, &center, nullptr});
    QWidget window;
    list->view()->setParent(&window);
    list->view()->resize(300, 10);
    list->updateModules();
    window.show();
    auto *chart = list->module<APChartModule>();
    ASSERT_TRUE(chart);
    // Even so, the chart must gain a sample within 3000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chart->samples().taken() >= 1; }, 3000))
        << "the graph ticks on its own";
}
