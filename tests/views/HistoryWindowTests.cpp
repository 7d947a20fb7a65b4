// The power history window on real stores, in Europe/Berlin: against the
// command line, while paging fast, on hover, across a time zone change, and
// while an older store is being updated. With AMPORA_DOCS_DIR set it also
// leaves screenshots of the updating window there.
#include "APChartPopoverViewController.h"
#include "APChartWindowController.h"
#include "APIcu.h"
#include "APSnapshotCalculator.h"
#include "APSnapshotStore.h"
#include "AccessibleTree.h"
#include "HistorySchemaVersion1.h"
#include "MWFocusRing.h"
#include "MWPopover.h"
#include "MWSegmentedButtons.h"
#include "MWStackedBarGraph.h"
#include "PLAppearance.h"
#include "PLClock.h"
#include "PLTimeZoneWatcher.h"
#include "PollUntil.h"
#include "TestEnvironment.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Bound in milliseconds on each poll in settle and on each ASSERT_EVENTUALLY wait; the command
// line run in runHistory gets its own 60000 ms.
constexpr int kTimeoutMs = 20000;

// Builds one record at `date` (seconds since the epoch). Only the three flags vary between
// records; the charge level follows `full` (100 when full, else 60) and the health text is fixed.
APSnapshot snapshot(double date, bool connected, bool charging, bool full)
{
    APSnapshot s;
    s.date = date;
    s.chargeLevel = full ? 100.0 : 60.0;
    s.isConnectedToPowerSource = connected;
    s.isCharging = charging;
    s.isFullyCharged = full;
    s.osxHealth = QStringLiteral("Good");
    return s;
}

// About fourteen months of one-minute snapshots up to now, so that the day,
// week, month and year pages 0 and 3 all hold data and both clock changes of
// this year lie inside: each day an on-battery morning, a charge, a full
// hour on the adapter, a sleep, and an evening on battery; every fifth day
// the machine stayed off.
struct YearStore
{
    // Passed as XDG_DATA_HOME to the command line in runHistory, and the store file sits at
    // Ampora/Ampora.sqlite under it, so the window and the separate process read the same file.
    QString dataHome;
    std::unique_ptr<APSnapshotStore> store;

    YearStore()
    {
        dataHome = TestEnvironment::makeFolder(QStringLiteral("xdg-year"));
        store = std::make_unique<APSnapshotStore>(
            dataHome + QStringLiteral("/Ampora/Ampora.sqlite"), APSnapshotStore::OpenMode::CreateIfMissing);
        const QDate today = QDate::currentDate();
        // From today minus 430 days up to and including today: 431 calendar days before the
        // skipped ones are removed.
        for (QDate day = today.addDays(-430); day <= today; day = day.addDays(1)) {
            // A day whose Julian day number is divisible by five gets no records at all, so one
            // day in five is empty.
            if (day.toJulianDay() % 5 == 0)
                continue;
            // Local midnight of `day`, in seconds. Each record's time is an offset in minutes from
            // it.
            const double midnight = double(QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch()) / 1000.0;
            // Saves one record per minute, starting `fromMinute` minutes after midnight, `minutes`
            // times, each 1.5 s past its minute. For example, run(7 * 60, 150, ...) saves
            // 07:00:01.5 through 09:29:01.5.
            auto run = [&](int fromMinute, int minutes, bool connected, bool charging, bool full) {
                for (int i = 0; i < minutes; ++i)
                    store->save(
                        snapshot(midnight + (fromMinute + i) * 60.0 + 1.5, connected, charging, full));
            };
            // The four runs in order: 07:00 to 09:29 on battery, 09:40 to 10:34 charging, 10:35 to
            // 11:44 fully charged on the adapter, and from 19:00 on battery. The gaps between runs
            // hold no records.
            run(7 * 60, 150, false, false, false);
            run(9 * 60 + 40, 55, true, true, false);
            run(10 * 60 + 35, 70, true, false, true);
            // The evening lasts 45 + (day of month % 7) * 5 minutes, between 45 and 75. On the
            // 10th, 10 % 7 = 3 gives 60 minutes, so the days' totals differ from one another.
            run(19 * 60, 45 + day.day() % 7 * 5, false, false, false);
        }
        // Reads that come later, including the command line's in its own process, must see every
        // record saved above.
        store->waitForPendingSaves();
    }
};

// A function-local static: the store is built once, on first use, and every test in this process
// that calls this function shares it. Its data is never changed after construction.
YearStore &yearStore()
{
    static YearStore store;
    return store;
}

// Runs the program named by AMPORA_APP with `--history <kind> --page <page> --json` against
// `dataHome`, and returns the JSON object it prints. A run that doesn't finish in 60 s, or exits
// with a nonzero code, gives an empty object, which the caller asserts against. Output that isn't
// a JSON object also gives an empty object.
QJsonObject runHistory(const QString &dataHome, const QString &kind, int page)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    process.setProcessEnvironment(environment);
    process.start(QString::fromLocal8Bit(qgetenv("AMPORA_APP")),
        {QStringLiteral("--history"), kind, QStringLiteral("--page"), QString::number(page),
            QStringLiteral("--json")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// One history window over its own calculator. The members are built in declaration order: the
// controller must exist before the spy that watches it.
struct Window
{
    std::shared_ptr<APSnapshotCalculator> calculator;
    std::unique_ptr<APChartWindowController> controller
        = MWWindowController::controller<APChartWindowController>();
    // Records each resultsDidChange. The tests clear it before asking for a page, so that settle
    // waits for that page's answer and not for an earlier one.
    QSignalSpy results {controller.get(), &APChartWindowController::resultsDidChange};

    // `store` may be null; several tests use a window with no history at all.
    explicit Window(const APSnapshotStore *store)
        : calculator(std::make_shared<APSnapshotCalculator>(store))
    {
        controller->setSnapshotCalculator(calculator);
        // A fixed size, so that the graph's geometry and number of bars don't depend on the
        // platform's default window size.
        controller->window()->resize(660, 420);
    }

    // Waits for the page asked for last. A page being calculated is no
    // longer pending, so only an idle calculator says its answer is posted.
    bool settle()
    {
        // The first poll waits for at least one result and an idle calculator. The second then
        // flushes events until one pass brings no new result, so the results of a page asked for
        // last are delivered, not just computed.
        return pollUntil([&] { return !results.isEmpty() && calculator->isIdle(); }, kTimeoutMs)
            && pollUntil([&] {
                   // Results posted from the worker but not yet delivered.
                   const int before = int(results.size());
                   QCoreApplication::sendPostedEvents();
                   QCoreApplication::processEvents();
                   return int(results.size()) == before && calculator->isIdle();
               });
    }

    // The stacked bar graph the controller draws its results into. The tests read bars, scales and
    // the keyboard's place from it.
    MWStackedBarGraph *graph() const { return controller->ui.graphView; }
};

// Indexed by the integer value of APHistoryPage::Segment. The first test relies on this order when
// it passes kKinds[segment] to the command line for the same segment.
const char *const kKinds[] = {"day", "week", "month", "year"};

} // namespace

// For each of the four segments, at the present page and at a page in the past, the window's
// label, totals and bars must equal what `--history --json` prints for the same store.
TEST(HistoryWindow, ShowsWhatTheCommandLinePrints)
{
    YearStore &year = yearStore();
    Window window(year.store.get());
    window.controller->window()->show();
    for (int segment = 0; segment < 4; ++segment) {
        // The store reaches back into last year, and paging no further.
        for (int page : {0, segment == APHistoryPage::Year ? 1 : 3}) {
            // After the segment is chosen it starts at page 0. The loop below then pages back
            // `page` times to reach the page under test.
            const QString kind = QString::fromLatin1(kKinds[segment]);
            SCOPED_TRACE(QString(kind + QStringLiteral(" page ") + QString::number(page)).toStdString());
            // Cleared first, so that settle waits for this page's results rather than returning on
            // the previous page's.
            window.results.clear();
            window.controller->selectSegment(APHistoryPage::Segment(segment));
            for (int i = 0; i < page; ++i)
                window.controller->goBack();
            ASSERT_TRUE(window.settle());
            ASSERT_EQ(window.controller->page(), page);
            // Runs only after the window has settled, and reads the same file the window used.
            const QJsonObject json = runHistory(year.dataHome, kind, page);
            ASSERT_FALSE(json.isEmpty());

            EXPECT_EQ(window.controller->ui.dateRangeLabel->text(), json[QStringLiteral("label")].toString());
            const QJsonArray totals = json[QStringLiteral("totals")].toArray();
            // The JSON "totals" array holds battery, charging and fully charged, in that order, as
            // formatted strings.
            EXPECT_EQ(window.controller->ui.totalBatteryLabel->text(), totals[0].toString());
            EXPECT_EQ(window.controller->ui.totalChargingLabel->text(), totals[1].toString());
            EXPECT_EQ(window.controller->ui.totalChargedLabel->text(), totals[2].toString());

            // The bars as the graph reads them from its data source.
            MWStackedBarGraph *graph = window.graph();
            // The bars are checked twice, as the data source reports them and as the graph has
            // stored them, and both must match the command line.
            MWStackedBarGraphDataSource *source = graph->dataSource();
            const QJsonArray bars = json[QStringLiteral("bars")].toArray();
            ASSERT_EQ(source->numberOfBarsInBarGraph(graph), bars.size());
            ASSERT_EQ(graph->numberOfBars(), bars.size());
            for (int i = 0; i < bars.size(); ++i) {
                const QJsonObject bar = bars[i].toObject();
                EXPECT_EQ(source->titleForBarAtIndex(graph, i), bar[QStringLiteral("title")].toString()) << i;
                // The bar's date is this segment's barDate of result i, written as an ISO date
                // with its UTC offset. The offsets must match too, including on days when the
                // clocks change.
                EXPECT_EQ(APIcu::isoDateWithOffset(APHistoryPage::barDate(
                              APHistoryPage::Segment(segment), window.controller->results().at(i).date())),
                    bar[QStringLiteral("date")].toString())
                    << i;
                const QList<double> values = source->valuesForBarAtIndex(graph, i);
                const QJsonArray expected = bar[QStringLiteral("values")].toArray();
                ASSERT_EQ(values.size(), expected.size());
                for (int j = 0; j < values.size(); ++j)
                    EXPECT_EQ(values[j], expected[j].toDouble()) << i << "/" << j;
                EXPECT_EQ(graph->barAtIndex(i)->values(), values);
            }
            if (page == 0) {
                // "0s" would mean an empty page. Page 0 of every segment falls inside the 431 days
                // stored.
                EXPECT_NE(totals[0].toString(), QStringLiteral("0s")) << "the store covers this page";
            }
        }
    }
}

// Fifty quick presses of Prev must end on page 50 of the day segment. The calculator never has
// more than one page waiting, and the results of pages passed over are dropped rather than shown
// in turn.
TEST(HistoryWindow, HoldingPrevShowsTheLastPageAsked)
{
    YearStore &year = yearStore();
    Window window(year.store.get());
    window.controller->window()->show();
    window.controller->selectSegment(APHistoryPage::Day);
    ASSERT_TRUE(window.settle());
    // A reference to the same spy, cleared on the next line, so it counts the results delivered
    // during the fifty presses and the settle that follows.
    const QSignalSpy &shown = window.results;
    window.results.clear();
    for (int i = 0; i < 50; ++i) {
        window.controller->goBack();
        // Some presses land while a page is being calculated, some after.
        if (i % 7 == 0)
            QCoreApplication::processEvents();
        EXPECT_LE(window.calculator->pendingRequestCount(), 1) << "outdated pages are never queued";
    }
    ASSERT_TRUE(window.settle());
    // The expected page is computed on its own, with calculateData working directly on the store,
    // and the window's label and results are compared against it.
    const APDateRange fiftieth = APHistoryPage::dateRange(APHistoryPage::Day, 50);
    EXPECT_EQ(window.controller->page(), 50);
    EXPECT_EQ(window.controller->ui.dateRangeLabel->text(),
        APHistoryPage::dateRangeLabel(fiftieth, APHistoryPage::Day));
    const QList<APChartItem> expected = APSnapshotCalculator::calculateData(
        year.store.get(), fiftieth, APHistoryPage::snapshotInterval(APHistoryPage::Day));
    EXPECT_EQ(window.controller->results(), expected);
    EXPECT_LT(shown.size(), 50) << "older pages' results are dropped";
    EXPECT_FALSE(window.controller->isLoading());
    EXPECT_FALSE(window.graph()->isHidden());
}

TEST(HistoryWindow, PagingAndSegments)
{
    // The window opens on the month segment at page 0. Next is refused at the present, and Prev,
    // Prev, Next leaves page 1.
    Window window(yearStore().store.get());
    window.controller->window()->show();
    ASSERT_TRUE(window.settle());
    EXPECT_EQ(window.controller->selectedSegment(), APHistoryPage::Month);
    window.controller->goNext();
    EXPECT_EQ(window.controller->page(), 0) << "no page after the present";
    window.controller->goBack();
    window.controller->goBack();
    window.controller->goNext();
    EXPECT_EQ(window.controller->page(), 1);
    window.controller->selectSegment(APHistoryPage::Week);
    EXPECT_EQ(window.controller->page(), 0) << "a new segment starts at the present";
    ASSERT_TRUE(window.settle());
    // The week page shows 8 bars.
    EXPECT_EQ(window.graph()->numberOfBars(), 8);
    // No segment: no range, no bars, and the label says so.
    window.controller->selectSegment(std::nullopt);
    ASSERT_TRUE(window.settle());
    EXPECT_EQ(window.controller->ui.dateRangeLabel->text(), QStringLiteral("---"));
    EXPECT_EQ(window.graph()->numberOfBars(), 0);
    EXPECT_EQ(window.controller->ui.totalBatteryLabel->text(), QStringLiteral("0s"));
}

// Assistive technology toggles a segment (AT-SPI's "Toggle" action) rather
// than clicking it: the page switches all the same, once.
TEST(HistoryWindow, ASegmentToggledByAssistiveTechnologySwitchesThePage)
{
    // No store: only the segment choice, the page number and the number of results are checked
    // here. The page is moved back to 1 first, so that landing on page 0 after a toggle can be
    // seen.
    Window window(nullptr);
    window.controller->window()->show();
    ASSERT_TRUE(window.settle());
    window.controller->goBack();
    ASSERT_TRUE(window.settle());
    // Year comes first and Month is left out, because Month is the segment already chosen: each
    // toggle in the list must change the segment.
    const struct
    {
        QToolButton *button;
        APHistoryPage::Segment segment;
    } segments[] = {{window.controller->ui.yearSegment, APHistoryPage::Year},
        {window.controller->ui.daySegment, APHistoryPage::Day},
        {window.controller->ui.weekSegment, APHistoryPage::Week}};
    for (const auto &s : segments) {
        SCOPED_TRACE(qPrintable(s.button->text()));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(s.button);
        ASSERT_NE(accessible, nullptr);
        ASSERT_NE(accessible->actionInterface(), nullptr);
        ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
        window.results.clear();
        // The segment and the page are checked right after the action, before any results arrive,
        // so the switch itself doesn't wait on the calculator.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(window.controller->selectedSegment(), s.segment);
        EXPECT_EQ(window.controller->page(), 0);
        ASSERT_TRUE(window.settle());
        ASSERT_TRUE(window.controller->currentDateRange().has_value());
        EXPECT_EQ(window.controller->currentDateRange()->startDate(),
            APHistoryPage::dateRange(s.segment, 0).startDate());
        // A toggle that also counted as a click would load the page twice and emit two results.
        EXPECT_EQ(window.results.size(), 1) << "one page, not two";
    }
    // A click still switches once.
    window.results.clear();
    window.controller->ui.monthSegment->click();
    ASSERT_TRUE(window.settle());
    EXPECT_EQ(window.controller->selectedSegment(), APHistoryPage::Month);
    EXPECT_EQ(window.results.size(), 1);
}

// Paging back ends at the page that holds the oldest record, forward at
// the present; the buttons are disabled there, and a history younger than
// its page says since when it records.
TEST(HistoryWindow, PagingStopsWhereTheHistoryEnds)
{
    {
        // A store with no records. Prev can only be disabled once the controller knows there is no
        // history, hence the poll.
        const QString empty = TestEnvironment::makeFolder(QStringLiteral("xdg-empty"));
        APSnapshotStore store(
            empty + QStringLiteral("/Ampora/Ampora.sqlite"), APSnapshotStore::OpenMode::CreateIfMissing);
        Window window(&store);
        window.controller->window()->show();
        ASSERT_TRUE(window.settle());
        ASSERT_TRUE(pollUntil([&] { return !window.controller->ui.prevButton->isEnabled(); }, kTimeoutMs));
        EXPECT_TRUE(window.controller->ui.prevButton->isVisible()) << "disabled, not hidden";
        EXPECT_FALSE(window.controller->ui.nextButton->isEnabled());
        // Ignored: the page stays 0 because the history has nothing before it.
        window.controller->goBack();
        EXPECT_EQ(window.controller->page(), 0) << "nothing recorded: no page before this one";
    }

    YearStore &year = yearStore();
    // The oldest record's time, in seconds since the epoch. The year store has records, so it has
    // a value.
    const std::optional<double> first = year.store->firstDate();
    ASSERT_TRUE(first.has_value());
    Window window(year.store.get());
    window.controller->window()->show();
    window.controller->selectSegment(APHistoryPage::Year);
    ASSERT_TRUE(window.settle());
    // Prev's state depends on the first record's date. Without this wait, the loop below could
    // stop before that date is known.
    ASSERT_TRUE(pollUntil([&] { return window.controller->firstRecordDate().has_value(); }, kTimeoutMs));
    int pages = 0;
    // Presses Prev until it is disabled. The cap of 10 ends the loop if it never is.
    while (window.controller->ui.prevButton->isEnabled() && pages < 10) {
        window.results.clear();
        window.controller->ui.prevButton->click();
        ++pages;
        ASSERT_TRUE(window.settle());
    }
    const APDateRange last = APHistoryPage::dateRange(APHistoryPage::Year, window.controller->page());
    // The first date is in seconds and QDateTime takes milliseconds, hence the factor of 1000.
    const QDateTime oldest = QDateTime::fromMSecsSinceEpoch(qint64(*first * 1000.0));
    EXPECT_LE(last.startDate(), oldest);
    EXPECT_GE(last.endDate(), oldest) << "the last page holds the oldest record";
    window.controller->goBack();
    // `pages` presses from page 0 lead to page `pages`, so an extra goBack must leave the page
    // unchanged.
    EXPECT_EQ(window.controller->page(), pages) << "and goes no further";
    EXPECT_TRUE(window.controller->ui.nextButton->isEnabled());
    EXPECT_TRUE(window.controller->recordingSinceLabel()->isVisible());
    EXPECT_TRUE(
        window.controller->recordingSinceLabel()->text().startsWith(QStringLiteral("Recording since ")));

    window.results.clear();
    window.controller->selectSegment(APHistoryPage::Day);
    ASSERT_TRUE(window.settle());
    EXPECT_FALSE(window.controller->ui.nextButton->isEnabled()) << "the present is the last page";
    // An hour's bar is measured against the hour, under a light scale.
    EXPECT_EQ(window.graph()->scaleTop(), 3600);
    EXPECT_EQ(window.graph()->scaleMarks().size(), 2);
    window.results.clear();
    window.controller->selectSegment(APHistoryPage::Week);
    ASSERT_TRUE(window.settle());
    // A week page has daily bars, measured against 86400 s.
    EXPECT_EQ(window.graph()->scaleTop(), 86400);
    window.results.clear();
    window.controller->selectSegment(APHistoryPage::Month);
    ASSERT_TRUE(window.settle());
    EXPECT_TRUE(window.graph()->scaleMarks().isEmpty());
    // The stored days hold 275 minutes of daytime runs plus 45 to 75 minutes in the evening, 320
    // to 350 minutes in all, or about 19200 to 21000 s. So a month's top set by its tallest day
    // stays well under 86400.
    EXPECT_LT(window.graph()->scaleTop(), 86400) << "the tallest day sets the month's top";
    window.results.clear();
    window.controller->selectSegment(APHistoryPage::Day);
    ASSERT_TRUE(window.settle());
    // Today lies inside the history, so Prev is enabled, and the day page hides the "Recording
    // since" label.
    EXPECT_TRUE(window.controller->ui.prevButton->isEnabled());
    EXPECT_FALSE(window.controller->recordingSinceLabel()->isVisible()) << "today is older than the history";
}

// Key presses go to the window: Left and Right page, 1 to 4 choose a segment and reset the page to
// 0, and Escape closes the window.
TEST(HistoryWindow, KeyboardPagesPicksAndCloses)
{
    Window window(yearStore().store.get());
    QWidget *w = window.controller->window();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    // Two presses of Left from page 0 reach page 2. Right then brings it back to 1.
    QTest::keyClick(w, Qt::Key_Left);
    QTest::keyClick(w, Qt::Key_Left);
    EXPECT_EQ(window.controller->page(), 2);
    QTest::keyClick(w, Qt::Key_Right);
    EXPECT_EQ(window.controller->page(), 1);
    const struct
    {
        Qt::Key key;
        APHistoryPage::Segment segment;
    } keys[] = {{Qt::Key_4, APHistoryPage::Year}, {Qt::Key_1, APHistoryPage::Day},
        {Qt::Key_2, APHistoryPage::Week}, {Qt::Key_3, APHistoryPage::Month}};
    for (const auto &k : keys) {
        QTest::keyClick(w, k.key);
        EXPECT_EQ(window.controller->selectedSegment(), k.segment);
        EXPECT_EQ(window.controller->page(), 0);
    }
    // The spy is created just before Escape, so the one signal it expects comes from that key
    // alone.
    QSignalSpy closing(window.controller.get(), &APChartWindowController::windowWillClose);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(closing.size(), 1);
    EXPECT_FALSE(w->isVisible());
}

// The segments are one stop for Tab, as a tab bar is: the arrows move the
// choice and the focus together without paging, and Ctrl+n picks the n-th
// segment from anywhere, which its tool tip and description tell. Whatever
// segments the row holds, in the order it shows them.
TEST(HistoryWindow, SegmentsAreOneFocusStopWithArrowsAndCtrlDigits)
{
    // The row of segments is taken from segmentKeys, not from the four pages, so a segment beyond
    // them, such as wear, is covered too. The assertion expects at least five.
    Window window(yearStore().store.get());
    QWidget *w = window.controller->window();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    ASSERT_TRUE(window.settle());
    const QList<QAbstractButton *> segments = window.controller->segmentKeys()->buttons();
    ASSERT_GE(segments.size(), 5);
    for (int i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(segments[i]->text().toStdString());
        // The key hint is 1-based: the first segment's tool tip ends in " (Ctrl+1)", and its
        // accessible description is "Ctrl+1".
        const QString keys = QStringLiteral("Ctrl+%1").arg(i + 1);
        EXPECT_TRUE(segments[i]->toolTip().endsWith(QStringLiteral(" (") + keys + QLatin1Char(')')))
            << segments[i]->toolTip().toStdString();
        EXPECT_EQ(segments[i]->toolTip().count(QLatin1Char('(')), 1) << "one key hint, not two";
        EXPECT_EQ(segments[i]->accessibleDescription(), keys);
    }

    // Tab from the start of the window meets the chosen segment and no other.
    w->setFocus(Qt::OtherFocusReason);
    QSet<QWidget *> reached;
    // Twelve Tabs, each sent to whatever widget holds the focus, or to the window when none does.
    // Every widget reached is collected.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    QAbstractButton *month = window.controller->ui.monthSegment;
    EXPECT_TRUE(reached.contains(month));
    EXPECT_TRUE(reached.contains(window.graph())) << "the chart is a stop of its own";
    for (QAbstractButton *segment : segments) {
        if (segment != month) {
            EXPECT_FALSE(reached.contains(segment)) << segment->text().toStdString();
        }
    }

    // TabFocusReason counts as keyboard focus, so the ring shows. The mouse click at the end gives
    // focus without a ring.
    month->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(MWFocusRing::ringOf(month));
    EXPECT_TRUE(MWFocusRing::ringOf(month)->isVisible()) << "the keyboard's focus is ringed";
    // From Month, Right goes to Year and Left comes back. Home and End go to the row's ends. Left
    // at the first segment stays there, so the choice doesn't wrap.
    const struct
    {
        Qt::Key key;
        QAbstractButton *chosen;
    } moves[] = {{Qt::Key_Right, window.controller->ui.yearSegment},
        {Qt::Key_Left, window.controller->ui.monthSegment}, {Qt::Key_Home, segments.first()},
        {Qt::Key_Left, segments.first()}, {Qt::Key_End, segments.last()},
        {Qt::Key_Left, segments.at(segments.size() - 2)}};
    for (const auto &move : moves) {
        SCOPED_TRACE(move.chosen->text().toStdString());
        QTest::keyClick(QApplication::focusWidget(), move.key);
        EXPECT_TRUE(move.chosen->isChecked());
        EXPECT_EQ(QApplication::focusWidget(), move.chosen);
        EXPECT_NE(move.chosen->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(window.controller->page(), 0) << "the arrows on the segments never page";
        EXPECT_TRUE(MWFocusRing::ringOf(move.chosen)->isVisible());
    }

    // Ctrl+n from anywhere; the focus on the row follows the choice.
    for (int i = 0; i < segments.size(); ++i) {
        // Ctrl with the digit i + 1, sent to whichever widget has the focus. It must both check
        // segment i and move the focus to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_1 + i), Qt::ControlModifier);
        EXPECT_TRUE(segments[i]->isChecked()) << i;
        EXPECT_EQ(QApplication::focusWidget(), segments[i]) << i;
        if (segments[i] == window.controller->ui.wearSegment) {
            EXPECT_TRUE(window.controller->isShowingWear());
        }
    }
    // Leaving the wear segment for a page segment must end the wear view.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(window.controller->selectedSegment(), APHistoryPage::Week);
    EXPECT_FALSE(window.controller->isShowingWear());

    // A click focuses without a ring.
    QTest::mouseClick(window.controller->ui.daySegment, Qt::LeftButton);
    EXPECT_EQ(window.controller->selectedSegment(), APHistoryPage::Day);
    EXPECT_FALSE(MWFocusRing::ringOf(window.controller->ui.daySegment)->isVisible());
}

// The chart takes the focus by Tab; Left and Right move between bars and
// never page, the focused bar's details show as under the pointer, and
// assistive technology hears the bar as the focus, with its durations.
TEST(HistoryWindow, TheKeyboardReadsTheChartBarByBar)
{
    // Two months, January and March. Each has 31 records one minute apart from 09:00 on the 10th,
    // which makes 30 one-minute intervals, the "30m" in the titles below.
    auto store = std::make_unique<APSnapshotStore>(
        TestEnvironment::makeFolder(QStringLiteral("keyboard-bars")) + QStringLiteral("/Ampora.sqlite"),
        APSnapshotStore::OpenMode::CreateIfMissing);
    // This year's January and March.
    const int year = QDate::currentDate().year();
    for (const int month : {1, 3}) {
        const double start
            = double(QDateTime(QDate(year, month, 10), QTime(9, 0)).toMSecsSinceEpoch()) / 1000.0;
        for (int i = 0; i <= 30; ++i)
            store->save(snapshot(start + i * 60.0, false, false, false));
    }
    store->waitForPendingSaves();
    Window window(store.get());
    QWidget *w = window.controller->window();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    window.controller->selectSegment(APHistoryPage::Year);
    ASSERT_TRUE(window.settle());
    MWStackedBarGraph *graph = window.graph();
    ASSERT_EQ(graph->numberOfBars(), 12);
    Ui::APChartPopoverViewController &popover = window.controller->popoverViewController()->ui;
    QAccessibleInterface *chart = QAccessible::queryAccessibleInterface(graph);
    // No bar has the keyboard's place until the chart takes the focus.
    EXPECT_FALSE(graph->keyboardBar());

    // In by Tab: the newest bar that holds anything, March.
    window.controller->ui.nextButton->setFocus(Qt::TabFocusReason);
    // Tabs forward from Next until the chart is reached. Returning to the window itself ends the
    // loop, so a chart with no Tab stop fails the assertion below instead of looping forever.
    while (QApplication::focusWidget() != graph && QApplication::focusWidget() != w)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), graph);
    // Bars are indexed from January = 0, so index 2 is March, the newest bar that holds records.
    EXPECT_EQ(graph->keyboardBar(), 2);
    ASSERT_EVENTUALLY_TRUE(window.controller->chartPopover()->isVisible(), kTimeoutMs);
    EXPECT_EQ(popover.detailTitleLabel->text(), QStringLiteral("Mar %1 - 30m recorded").arg(year));
    EXPECT_EQ(popover.batteryDetailLabel->text(), QStringLiteral("On Battery: 30m"));
    // The focused bar is also the focused child in the accessible tree, and only that bar is.
    EXPECT_EQ(chart->focusChild(), chart->child(2));
    EXPECT_TRUE(chart->child(2)->state().focused);
    EXPECT_FALSE(chart->child(1)->state().focused);

    const struct
    {
        Qt::Key key;
        int bar;
        QString title;
    } moves[] = {{Qt::Key_Left, 1, QStringLiteral("Feb %1").arg(year)},
        {Qt::Key_Left, 0, QStringLiteral("Jan %1 - 30m recorded").arg(year)},
        {Qt::Key_Left, 0, QStringLiteral("Jan %1 - 30m recorded").arg(year)},
        {Qt::Key_End, 11, QStringLiteral("Dec %1").arg(year)},
        {Qt::Key_Home, 0, QStringLiteral("Jan %1 - 30m recorded").arg(year)},
        {Qt::Key_Right, 1, QStringLiteral("Feb %1").arg(year)}};
    for (const auto &move : moves) {
        SCOPED_TRACE(move.title.toStdString());
        QTest::keyClick(graph, move.key);
        EXPECT_EQ(graph->keyboardBar(), move.bar);
        EXPECT_EQ(window.controller->page(), 0) << "the arrows on the chart never page";
        // The expected title decides which of the popover's two views holds it.
        QLabel *title = move.title.endsWith(QStringLiteral("recorded")) ? popover.detailTitleLabel
                                                                        : popover.nodataTitleLabel;
        ASSERT_EVENTUALLY_EQ(title->text(), move.title, kTimeoutMs);
        EXPECT_TRUE(window.controller->chartPopover()->isVisible());
        EXPECT_EQ(chart->focusChild(), chart->child(move.bar));
        EXPECT_TRUE(chart->child(move.bar)->state().focused);
        EXPECT_EQ(chart->child(move.bar)->text(QAccessible::Description),
            graph->accessibleDescriptionForBar(move.bar));
    }

    // Another page keeps the keyboard on the same place and describes it.
    QTest::keyClick(graph, Qt::Key_3, Qt::ControlModifier);
    ASSERT_TRUE(window.settle());
    EXPECT_EQ(window.controller->selectedSegment(), APHistoryPage::Month);
    EXPECT_EQ(graph->keyboardBar(), 1);
    ASSERT_EVENTUALLY_TRUE(window.controller->chartPopover()->isVisible(), kTimeoutMs);

    // Leaving the chart puts the details away.
    window.controller->ui.prevButton->setFocus(Qt::BacktabFocusReason);
    EXPECT_FALSE(graph->keyboardBar());
    ASSERT_EVENTUALLY_TRUE(!window.controller->chartPopover()->isVisible(), kTimeoutMs);

    // Back on the chart, Esc puts the details away first, then closes the window.
    graph->setFocus(Qt::TabFocusReason);
    ASSERT_EVENTUALLY_TRUE(window.controller->chartPopover()->isVisible(), kTimeoutMs);
    // The first Escape only hides the popover and leaves the window open. The second closes the
    // window.
    QTest::keyClick(graph, Qt::Key_Escape);
    EXPECT_FALSE(window.controller->chartPopover()->isVisible());
    EXPECT_TRUE(w->isVisible());
    QTest::keyClick(graph, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST(HistoryWindow, HoverShowsTheBarsDurations)
{
    // January holds 31 battery records from 09:00 (30 minutes) and, from 10:00, 11 charging
    // records (10 minutes). Nothing is recorded between 09:30 and 10:00, so 40 minutes in all.
    auto store = std::make_unique<APSnapshotStore>(
        TestEnvironment::makeFolder(QStringLiteral("hover")) + QStringLiteral("/Ampora.sqlite"),
        APSnapshotStore::OpenMode::CreateIfMissing);
    // This year's January: 30 minutes on battery, 10 charging.
    const double start
        = double(QDateTime(QDate(QDate::currentDate().year(), 1, 10), QTime(9, 0)).toMSecsSinceEpoch())
        / 1000.0;
    for (int i = 0; i <= 30; ++i)
        store->save(snapshot(start + i * 60.0, false, false, false));
    for (int i = 0; i <= 10; ++i)
        store->save(snapshot(start + 3600 + i * 60.0, true, true, false));
    store->waitForPendingSaves();
    Window window(store.get());
    window.controller->window()->show();
    window.controller->selectSegment(APHistoryPage::Year);
    ASSERT_TRUE(window.settle());
    ASSERT_EQ(window.graph()->numberOfBars(), 12);
    Ui::APChartPopoverViewController &popover = window.controller->popoverViewController()->ui;

    // Bar 0 with segment 1. As the bold captions below show, segment 1 is the charging part of the
    // stack.
    window.controller->didHoverOverBarAtIndex(window.graph(), 0, 1);
    EXPECT_FALSE(window.controller->chartPopover()->isVisible()) << "hover is handled one pass later";
    ASSERT_EVENTUALLY_TRUE(window.controller->chartPopover()->isVisible(), kTimeoutMs);
    EXPECT_EQ(popover.contentView->currentWidget(), popover.popoverDetailView);
    const QString january = QStringLiteral("Jan %1").arg(QDate::currentDate().year());
    EXPECT_EQ(popover.detailTitleLabel->text(), january + QStringLiteral(" - 40m recorded"));
    EXPECT_EQ(popover.batteryDetailLabel->text(), QStringLiteral("On Battery: 30m"));
    EXPECT_EQ(popover.chargingDetailLabel->text(), QStringLiteral("Charging: 10m"));
    EXPECT_EQ(popover.fullychargedDetailLabel->text(), QStringLiteral("Fully Charged: 0s"));
    EXPECT_FALSE(popover.batteryDetailLabel->font().bold());
    EXPECT_TRUE(popover.chargingDetailLabel->font().bold());
    // It points at the top of January's segments.
    QRectF bar = window.graph()->rectForBarAtIndex(0);
    bar.setTop(bar.bottom() - window.graph()->barAtIndex(0)->segmentTops().last());
    const QRect drawn = bar.toAlignedRect();
    EXPECT_EQ(window.controller->chartPopover()->positioningRect(),
        QRect(window.graph()->mapToGlobal(drawn.topLeft()), drawn.size()));

    // Above the segments: no caption in bold.
    window.controller->didHoverOverBarAtIndex(window.graph(), 0, std::nullopt);
    ASSERT_EVENTUALLY_TRUE(!popover.chargingDetailLabel->font().bold(), kTimeoutMs);
    EXPECT_FALSE(popover.batteryDetailLabel->font().bold());

    // February holds nothing: its date alone.
    window.controller->didHoverOverBarAtIndex(window.graph(), 1, 0);
    ASSERT_EVENTUALLY_EQ(popover.contentView->currentWidget(), popover.popoverNoDataView, kTimeoutMs);
    EXPECT_EQ(popover.nodataTitleLabel->text(), QStringLiteral("Feb %1").arg(QDate::currentDate().year()));

    // An index the page no longer has, and no bar at all, close the popover.
    for (std::optional<int> index : {std::optional<int>(12), std::optional<int>()}) {
        window.controller->didHoverOverBarAtIndex(window.graph(), 0, 0);
        ASSERT_EVENTUALLY_TRUE(window.controller->chartPopover()->isVisible(), kTimeoutMs);
        window.controller->didHoverOverBarAtIndex(window.graph(), index, std::nullopt);
        ASSERT_EVENTUALLY_TRUE(!window.controller->chartPopover()->isVisible(), kTimeoutMs);
    }

    // Assistive technology reads each bar's title and durations.
    QAccessibleInterface *chart = QAccessible::queryAccessibleInterface(window.graph());
    // Each bar is an accessible child. Its name is the short month, and its description gives the
    // three durations in the popover's order.
    ASSERT_EQ(chart->childCount(), 12);
    EXPECT_EQ(chart->child(0)->text(QAccessible::Name), QStringLiteral("Jan"));
    EXPECT_EQ(chart->child(0)->text(QAccessible::Description),
        QStringLiteral("On Battery: 30m, Charging: 10m, Fully Charged: 0s"));
}

// The popover goes above its bar where the graph has room, else beside
// it, level with its top: it never covers the bar it describes and stays
// on the screen.
TEST(HistoryWindow, PopoverPointsAtItsBarAndStaysOnScreen)
{
    // originFor is tested alone, with plain rectangles. In every expected origin the popover stays
    // 6 px from the bar. For example, the bar QRect(400, 300, 20, 200) has center x 409, so x =
    // 409 - 100 = 309, and y = 300 - 80 - 6 = 214.
    const QRect screen(0, 0, 1000, 800);
    const QSize size(200, 80);
    const int ceiling = 100; // the graph's top edge
    struct Case
    {
        const char *name;
        QRect bar;
        int ceiling;
        QRect screen;
        QPoint origin;
    };
    // When the space above is too small (150 - 86 = 64 is above the ceiling at 100), the popover
    // goes beside the bar, level with its top: x = 420 + 6 = 426, or on the left 900 - 200 - 6 =
    // 694. Clamping gives x = 0 at the left edge and y = 800 - 80 = 720 at the bottom. An empty
    // screen rectangle means no clamping.
    const Case cases[] = {
        {"room above: centred over the bar", QRect(400, 300, 20, 200), ceiling, screen, QPoint(309, 214)},
        {"above would rise past the graph: to the right", QRect(400, 150, 20, 350), ceiling, screen,
            QPoint(426, 150)},
        {"bar up to the graph's top", QRect(400, 100, 20, 400), ceiling, screen, QPoint(426, 100)},
        {"no room on the right: to the left", QRect(900, 150, 20, 350), ceiling, screen, QPoint(694, 150)},
        {"above, kept off the screen's left edge", QRect(0, 300, 20, 200), ceiling, screen, QPoint(0, 214)},
        {"beside, kept above the screen's bottom", QRect(400, 750, 20, 40), 700, screen, QPoint(426, 720)},
        {"above would rise past the screen", QRect(400, 40, 20, 300), 0, QRect(0, 30, 1000, 770),
            QPoint(426, 40)},
        {"screen unknown", QRect(400, 150, 20, 350), ceiling, QRect(), QPoint(426, 150)},
    };
    for (const Case &c : cases) {
        const QPoint origin = MWPopover::originFor(c.bar, size, c.ceiling, c.screen);
        EXPECT_EQ(origin, c.origin) << c.name;
        const QRect popover(origin, size);
        EXPECT_FALSE(popover.intersects(c.bar)) << c.name;
        // The popover never rises above the graph's top edge.
        EXPECT_GE(popover.top(), c.ceiling) << c.name;
        if (!c.screen.isEmpty()) {
            EXPECT_TRUE(c.screen.contains(popover)) << c.name;
        }
    }
}

// "Now" is fixed at 2026-12-17 12:00 UTC. Berlin's day then starts at 23:00 UTC the day before
// (UTC+1), and New York's at 05:00 UTC (UTC−5), six hours later.
TEST(HistoryWindow, ReloadsInTheNewZoneWhenTheZoneChanges)
{
    const QByteArray savedZone = qgetenv("TZ");
    // Noon UTC: the same day in both zones, so that only the zone tells
    // the two midnights apart, whatever the time the test runs.
    PLClock::setFixedNow(
        double(QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()) / 1000.0);
    // The bus address is a path that doesn't exist, and the localtime file lies in the test's
    // home, so the zone changes below come only from the calls this test makes.
    PLTimeZoneWatcher watcher(
        QStringLiteral("unix:path=/nonexistent"), TestEnvironment::home() + QStringLiteral("/localtime"));
    Window window(nullptr);
    window.controller->setTimeZoneWatcher(&watcher);
    window.controller->window()->show();
    window.controller->selectSegment(APHistoryPage::Day);
    ASSERT_TRUE(window.settle());
    const QDateTime berlinMidnight = window.controller->currentDateRange()->startDate();
    EXPECT_EQ(window.controller->results().first().date(), berlinMidnight);
    // Local times are read in the zone of the moment: keep the instant.
    const qint64 berlinMidnightMs = berlinMidnight.toMSecsSinceEpoch();
    EXPECT_EQ(berlinMidnightMs, QDateTime(QDate(2026, 12, 16), QTime(23, 0), Qt::UTC).toMSecsSinceEpoch());

    window.results.clear();
    qputenv("TZ", "America/New_York");
    watcher.systemTimeZoneDidChange();
    // The watcher reads the new zone from TZ, which was set just before the call.
    EXPECT_EQ(PLTimeZoneWatcher::currentTimeZoneID(), QStringLiteral("America/New_York"));
    ASSERT_TRUE(window.settle());
    const QDateTime newYorkMidnight = window.controller->currentDateRange()->startDate();
    EXPECT_EQ(newYorkMidnight.toMSecsSinceEpoch() - berlinMidnightMs, 6 * 3600 * 1000)
        << "midnight in New York is six hours after midnight in Berlin";
    EXPECT_EQ(newYorkMidnight.toTimeZone(QTimeZone("America/New_York")).time(), QTime(0, 0));
    EXPECT_EQ(window.controller->ui.dateRangeLabel->text(),
        window.controller->currentDateRange()->startDateStringWithFormat(QStringLiteral("EEE, MMM d, ''yy")));
    EXPECT_EQ(window.controller->results().first().date(), newYorkMidnight);
    // The first bar of a day page is labelled for midnight in the new zone.
    EXPECT_EQ(window.controller->titleForBarAtIndex(window.graph(), 0), QStringLiteral("12AM"));

    // The same zone again is no change.
    window.results.clear();
    watcher.systemTimeZoneDidChange();
    // A change to the zone already in use makes no new request, and no results follow.
    EXPECT_EQ(window.calculator->pendingRequestCount(), 0) << "no page asked for again";
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.results.isEmpty());

    // TZ, the default zone and the clock are restored, so the tests after this one run in Berlin
    // time again.
    qputenv("TZ", savedZone);
    PLTimeZoneWatcher::resetDefaultTimeZone();
    PLClock::setFixedNow(std::nullopt);
}

// Month pages step back by calendar months, year pages by calendar years,
// as on the command line; the label as assistive technology reads it.
TEST(HistoryWindow, MonthAndYearPagesStepByTheCalendar)
{
    // Each case fixes "now" and lists the labels expected on pages 0, 1, and so on. Stepping back
    // a fixed 30 days from Mar 31 would land on Mar 1 and show March again. Stepping back 365 days
    // from Dec 31, 2028, a leap year, would land on Jan 1, 2028 and show 2028 again.
    struct Case
    {
        QDateTime now;
        APHistoryPage::Segment segment;
        QStringList labels; // pages 0, 1, …
    } cases[] = {
        {QDateTime(QDate(2026, 3, 31), QTime(12, 0)), APHistoryPage::Month,
            {QStringLiteral("Mar 2026"), QStringLiteral("Feb 2026"), QStringLiteral("Jan 2026")}},
        {QDateTime(QDate(2028, 12, 31), QTime(12, 0)), APHistoryPage::Year,
            {QStringLiteral("2028"), QStringLiteral("2027")}},
    };
    // One old record, so that paging back is not stopped by the history's
    // beginning.
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("xdg-calendar"));
    // The single record in 2020 lies before every page checked, so Prev is never stopped by the
    // start of the history.
    APSnapshotStore store(
        folder + QStringLiteral("/Ampora/Ampora.sqlite"), APSnapshotStore::OpenMode::CreateIfMissing);
    store.save(snapshot(double(QDateTime(QDate(2020, 1, 1), QTime(12, 0)).toMSecsSinceEpoch()) / 1000.0,
        false, false, false));
    store.waitForPendingSaves();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.labels.first().toStdString());
        PLClock::setFixedNow(double(c.now.toMSecsSinceEpoch()) / 1000.0);
        Window window(&store);
        window.controller->window()->show();
        // Paging back depends on the first record's date, so the controller must know it before
        // the first goBack.
        ASSERT_TRUE(pollUntil([&] { return window.controller->firstRecordDate().has_value(); }, kTimeoutMs));
        ASSERT_TRUE(window.settle());
        window.results.clear();
        window.controller->selectSegment(c.segment);
        for (int page = 0; page < int(c.labels.size()); ++page) {
            if (page > 0) {
                window.results.clear();
                window.controller->goBack();
            }
            ASSERT_TRUE(window.settle());
            QLabel *label = window.controller->ui.dateRangeLabel;
            EXPECT_EQ(label->text(), c.labels[page]) << page;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
            ASSERT_NE(accessible, nullptr);
            // The page shown is what assistive technology reads, not a caption.
            EXPECT_EQ(accessible->text(QAccessible::Name), c.labels[page]);
        }
    }
    PLClock::setFixedNow(std::nullopt);
}

TEST(HistoryWindow, DayPagesOnTheDaysTheClocksChange)
{
    // Each day is viewed at 15:00 local time, after that morning's clock change. The spring day
    // has 23 hourly bars. The autumn day and an ordinary June day show 24 each, and every page
    // starts at 12AM.
    const struct
    {
        QDate day;
        int bars;
    } cases[] = {{QDate(2026, 3, 29), 23}, {QDate(2026, 10, 25), 24}, {QDate(2026, 6, 1), 24}};
    for (const auto &c : cases) {
        PLClock::setFixedNow(double(QDateTime(c.day, QTime(15, 0)).toMSecsSinceEpoch()) / 1000.0);
        Window window(nullptr);
        window.controller->window()->show();
        window.controller->selectSegment(APHistoryPage::Day);
        ASSERT_TRUE(window.settle());
        EXPECT_EQ(window.graph()->numberOfBars(), c.bars) << c.day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(window.graph()->visibleLabels().value(0), QStringLiteral("12AM"));
    }
    PLClock::setFixedNow(std::nullopt);
}

TEST(HistoryWindow, ASlowPageShowsTheLoadingIndicator)
{
    Window window(nullptr);
    window.controller->window()->show();
    ASSERT_TRUE(window.settle());
    EXPECT_FALSE(window.controller->isLoading()) << "a fast page never shows the indicator";

    // The calculator is busy with someone else's long walk (thirty years hour
    // by hour): the window's next page waits behind it.
    QObject someoneElse;
    bool longWalkDone = false;
    // Thirty years in hourly steps, about 263,000 intervals. The window's request for the year
    // page queues behind this one on the same calculator.
    window.calculator->calculateWithDateRange(
        APDateRange(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QDateTime(QDate(2030, 1, 1), QTime(0, 0))),
        APChartIntervalHour, &someoneElse, [&](const QList<APChartItem> &) { longWalkDone = true; });
    window.results.clear();
    window.controller->selectSegment(APHistoryPage::Year);
    // Waits for either outcome. The next assertion then requires that the indicator came first,
    // while the page was still blocked.
    ASSERT_EVENTUALLY_TRUE(window.controller->isLoading() || longWalkDone, kTimeoutMs);
    ASSERT_FALSE(longWalkDone) << "the walk ended before the indicator was due";
    // While loading, the graph is hidden and no results are shown. The page appears only after the
    // long walk is done and settle has returned.
    EXPECT_TRUE(window.graph()->isHidden());
    EXPECT_TRUE(window.results.isEmpty());
    ASSERT_TRUE(window.settle());
    EXPECT_FALSE(window.controller->isLoading());
    EXPECT_FALSE(window.graph()->isHidden());
    EXPECT_EQ(window.graph()->numberOfBars(), 12);
}

// The window as a screen reader hears it, on every segment: the page shown,
// the totals and every caption are in the accessible tree, and every control
// is named by the caption it shows.
TEST(HistoryWindow, EverySegmentIsHeardAsItIsShown)
{
    YearStore &year = yearStore();
    Window window(year.store.get());
    window.controller->window()->show();
    // Every segment in allSegments, not only the four pages, is checked in turn.
    for (const APHistoryPage::Segment segment : APHistoryPage::allSegments) {
        SCOPED_TRACE(int(segment));
        window.results.clear();
        window.controller->selectSegment(segment);
        ASSERT_TRUE(window.settle());
        QWidget *shown = window.controller->window();
        EXPECT_TRUE(AccessibleTree::shownTexts(shown).contains(window.controller->ui.dateRangeLabel->text()));
        EXPECT_TRUE(
            AccessibleTree::shownTexts(shown).contains(window.controller->ui.totalBatteryLabel->text()));
        // The lists are joined into one string, so a failure prints every text not heard by a
        // screen reader, or every misnamed control.
        EXPECT_EQ(AccessibleTree::unheardTexts(shown).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(AccessibleTree::misnamedControls(shown).join(QLatin1Char('\n')).toStdString(), "");
    }
}

// A store of a year in an older schema is updated while the app starts:
// until that is done the window says so where the bars go (also to
// assistive technology), rather than showing an empty history; then the
// page appears by itself.
TEST(HistoryWindow, SaysTheHistoryIsUpdatingUntilTheStoreIsReady)
{
    const QString path
        = TestEnvironment::makeFolder(QStringLiteral("xdg-updating")) + QStringLiteral("/Ampora.sqlite");
    // The store is built with SQLite directly: the version 1 schema first, then a year of records,
    // so that opening it as an APSnapshotStore must update it.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, kHistorySchemaVersion1, nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, kOneYearOfSnapshots, nullptr, nullptr, nullptr), SQLITE_OK);
    // Another program writing holds the update up for as long as the test
    // looks at the window.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Opened while the other connection holds its write lock, so the update started here can't
    // finish yet.
    APSnapshotStore store(path, APSnapshotStore::OpenMode::CreateIfMissing);
    ASSERT_TRUE(store.isUpdating());

    // No portal here: the appearance follows the application's palette.
    PLAppearance appearance(QDBusConnection(QStringLiteral("none")));
    Window window(&store);
    window.controller->setAppearance(&appearance);
    QWidget *shown = window.controller->window();
    shown->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    // While the store is updating, the window shows the updating label in place of the graph, and
    // emits no results at all.
    EXPECT_TRUE(window.controller->isLoading());
    EXPECT_TRUE(window.controller->ui.updatingLabel->isVisible());
    EXPECT_EQ(window.controller->ui.updatingLabel->text(), QStringLiteral("Updating the history…"));
    EXPECT_TRUE(window.graph()->isHidden());
    EXPECT_TRUE(window.results.isEmpty()) << "no empty page in the meantime";
    EXPECT_TRUE(AccessibleTree::heardTexts(shown).contains(QStringLiteral("Updating the history…")));
    EXPECT_EQ(AccessibleTree::unheardTexts(shown), QStringList());
    // Screenshots are taken only when AMPORA_DOCS_DIR names a folder: one with a light palette and
    // one with a dark palette.
    if (const QString docs = qEnvironmentVariable("AMPORA_DOCS_DIR"); !docs.isEmpty()) {
        const QPalette light = QApplication::palette();
        for (const bool dark : {false, true}) {
            // A desktop's whole scheme, as a dark theme gives it.
            QPalette palette(dark ? QColor(0x3a, 0x3a, 0x3a) : QColor(0xe4, 0xe4, 0xe4),
                dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xf2, 0xf2, 0xf2));
            for (const QPalette::ColorRole role :
                {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(role, dark ? QColor(0xf0, 0xf0, 0xf0) : QColor(0x1d, 0x1d, 0x1d));
            palette.setColor(
                QPalette::PlaceholderText, dark ? QColor(0x9a, 0x9a, 0x9a) : QColor(0x70, 0x70, 0x70));
            QApplication::setPalette(palette);
            // Waits for the window to take up the new palette. A window color with lightness under
            // 100 counts as dark.
            ASSERT_TRUE(pollUntil(
                [&] { return (shown->palette().color(QPalette::Window).lightness() < 100) == dark; },
                kTimeoutMs));
            EXPECT_TRUE(shown->grab().save(docs
                + (dark ? QStringLiteral("/history-updating-dark.png")
                        : QStringLiteral("/history-updating-light.png"))));
        }
        // The application's palette from before the screenshots is put back, so the rest of the
        // test and the tests after it use it.
        QApplication::setPalette(light);
    }

    // Ending the other connection's transaction releases the lock, which lets the update finish.
    // settle then waits for the page that follows.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_TRUE(window.settle());
    EXPECT_FALSE(store.isUpdating());
    EXPECT_FALSE(window.controller->isLoading());
    EXPECT_FALSE(window.controller->ui.updatingLabel->isVisible());
    // The expected page is computed directly from the updated store, for the window's current
    // range and interval.
    const QList<APChartItem> expected = APSnapshotCalculator::calculateData(
        &store, window.controller->currentDateRange(), window.controller->currentSnapshotInterval());
    EXPECT_EQ(window.controller->results(), expected);
    // At least one bar must have time on battery (its first value), so the updated year's records
    // are actually read, not just an empty page.
    EXPECT_GT(std::count_if(expected.begin(), expected.end(),
                  [](const APChartItem &item) { return item.values().value(0) > 0; }),
        0)
        << "the year shows";
}
