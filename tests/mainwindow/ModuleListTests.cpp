/*
 * Tests the battery window's module list and its modules against a fake power_supply folder. Most
 * tests build an APBattery over PLSysfsPowerSources reading that folder and pass it to a
 * controller through an APModuleContext that also carries the fixture's notification centre. The
 * tests then check stacking and scrolling, when refreshes are announced, how the battery's
 * delegate is set and cleared, and the text, colours and accessible names the modules show. Static
 * helpers such as healthText, timeStringWithMinutes and rows are tested without a battery. The
 * fake folder must be changed before makeBattery for a new battery to read the change, and several
 * checks need the list's view to be created or shown first.
 */
#include "APBattery.h"
#include "APCurrentChargeModule.h"
#include "APDetailsModule.h"
#include "APDetailsRows.h"
#include "APHealthModule.h"
#include "APHistoryModule.h"
#include "APModuleListViewController.h"
#include "APTimeRemainingModule.h"
#include "AccessibleTree.h"
#include "FakePowerSupply.h"
#include "MWAppearancePalette.h"
#include "MWNotificationCenter.h"
#include "PLSysfsPowerSources.h"

#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>

#include "PollUntil.h"

namespace {
using Rows = QList<APValuesTableModel::Row>;

// Keeps only the second element of each row, in order, so a test can compare the shown values
// without their captions; no rows give an empty list.
QStringList values(const Rows &rows)
{
    QStringList result;
    for (const auto &row : rows)
        result << row.second;
    return result;
}

// A battery model over a fake power_supply folder, with a private
// notification centre for what the list announces.
class ModuleListTest : public ::testing::Test
{
protected:
    // Every fixture test starts with the laptop supply; a test that wants no battery removes BAT0
    // again before it calls makeBattery.
    void SetUp() override { power.addLaptop(); }
    // Each call builds a new model that reads the folder as it is at that moment, which is why
    // HealthModuleRows edits the folder and then makes a second battery.
    std::unique_ptr<APBattery> makeBattery()
    {
        return std::make_unique<APBattery>(
            std::make_unique<PLSysfsPowerSources>(PLPowerSupplyScanner::defaultRoot(), nullptr));
    }
    // Passes nullptr for the middle member; announcements go to the fixture's own centre, so
    // observers added in one test see no other test's posts.
    APModuleContext context(APBattery *battery) { return {battery, nullptr, &center}; }

    FakePowerSupply power;
    MWNotificationCenter center;
};
} // namespace

TEST_F(ModuleListTest, StacksTheModulesAsWideAsTheListAndAsTallAsAllOfThem)
{
    auto battery = makeBattery();
    auto list = MWViewController::controller<APModuleListViewController>(context(battery.get()));
    list->view()->resize(320, 10);
    list->updateModules();
    ASSERT_EQ(list->numberOfRows(), 6);
    int total = 0;
    for (const auto &module : list->modulesArray()) {
        EXPECT_EQ(module->view()->width(), 320);
        // Each module's y must equal the summed heights of the modules above it, so the stack has
        // no gaps or overlaps.
        EXPECT_EQ(module->view()->y(), total);
        total += module->view()->height();
    }
    // The list ignores the height of 10 it was given and takes the total height of its modules.
    EXPECT_EQ(list->view()->height(), total);
    EXPECT_FALSE(list->showsNoBatteryView());
    EXPECT_EQ(battery->delegate(), list.get());

    // A second updateModules must not add a second set of modules.
    list->updateModules(); // made once
    EXPECT_EQ(list->numberOfRows(), 6);
}

// On a screen too short for every module: the list takes the room it is
// given, the modules scroll, and the history row stays at the bottom in
// full view; with room enough there is no scroll bar.
TEST_F(ModuleListTest, AListTallerThanItsRoomScrollsWithTheHistoryRowPinned)
{
    auto battery = makeBattery();
    auto list = MWViewController::controller<APModuleListViewController>(context(battery.get()));
    list->view()->resize(320, 10);
    list->updateModules();
    list->view()->show(); // the scroll bar follows resizes of shown widgets
    // The unconstrained height, taken before any limit, is the reference for the scroll range and
    // for the later check with room to spare.
    const int natural = list->view()->height();
    QWidget *history = list->module<APHistoryModule>()->view();
    QScrollArea *scroller = list->scrollView();
    ASSERT_EQ(list->pinnedModule(), list->module<APHistoryModule>());

    // With a 300-pixel limit, the history view moves out of the scroller and sits directly in the
    // list's view at the bottom, and the scroller gets the remaining height.
    list->setMaximumHeight(300);
    EXPECT_EQ(list->view()->height(), 300);
    EXPECT_EQ(history->parentWidget(), list->view());
    EXPECT_EQ(history->geometry(), QRect(0, 300 - history->height(), 320, history->height()));
    EXPECT_EQ(scroller->geometry(), QRect(0, 0, 320, 300 - history->height()));
    EXPECT_EQ(scroller->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The scrolled content is natural minus the history height, and the viewport is 300 minus that
    // height, so the range is natural minus 300; a natural height of 520 gives 220.
    EXPECT_EQ(scroller->verticalScrollBar()->maximum(), natural - 300);
    // The modules make room for the bar instead of hiding under it.
    const int inner = 320 - scroller->verticalScrollBar()->sizeHint().width();
    for (const auto &module : list->modulesArray()) {
        if (module->view() != history) {
            EXPECT_EQ(module->view()->width(), inner);
        }
    }

    // Given 100 pixels more than it needs, the list shrinks back to its natural height instead of
    // filling the room, and the bar and its range go away.
    list->setMaximumHeight(natural + 100);
    EXPECT_EQ(list->view()->height(), natural);
    EXPECT_EQ(scroller->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0);
    for (const auto &module : list->modulesArray())
        EXPECT_EQ(module->view()->width(), 320);
}

// Shown, a refresh updates the modules before it is announced; hidden, the
// announcement still goes out (the panel text follows it) but the tables
// wait for the window, and take the latest values when it shows.
TEST_F(ModuleListTest, EveryRefreshUpdatesTheShownModulesThenPostsOnce)
{
    auto battery = makeBattery();
    QWidget window; // outlives the list, which owns its view
    auto list = MWViewController::controller<APModuleListViewController>(context(battery.get()));
    list->view()->setParent(&window);
    list->view()->resize(320, 10);
    list->updateModules();
    window.show();
    auto *charge = list->module<APCurrentChargeModule>();
    auto *times = list->module<APTimeRemainingModule>();
    int posts = 0;
    QString levelAtPost;
    // Records the charge label at the moment of each post, which shows whether the modules were
    // updated before the announcement went out.
    center.addObserver(APNotificationValuesDidChange, nullptr, [&](const MWNotification &) {
        ++posts;
        levelAtPost = charge->ui.levelLabel->text();
    });
    power.setCapacity(81);
    battery->update(); // the model calls its delegate
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(levelAtPost, QStringLiteral("81%"));

    window.hide();
    // Created after hiding, so the spy counts only table changes made while the window is hidden.
    QSignalSpy tableChanges(times->tableModel(), &QAbstractItemModel::dataChanged);
    const Rows before = times->valuesArray();
    power.setCapacity(64);
    battery->update();
    list->batteryValuesDidChange(nullptr); // the 30-second refresh
    // Three posts: one from the shown update, one from the hidden update, and one from the direct
    // call.
    EXPECT_EQ(posts, 3);
    EXPECT_EQ(levelAtPost, QStringLiteral("81%")) << "a hidden module is left alone";
    EXPECT_EQ(tableChanges.count(), 0) << "a hidden table is neither filled nor laid out";

    // Showing the window alone must bring the hidden modules up to the capacity of 64 set while
    // hidden.
    window.show();
    EXPECT_EQ(charge->ui.levelLabel->text(), QStringLiteral("64%")) << "the latest values, as it shows";
    EXPECT_NE(times->valuesArray(), before);
    // The table must match rows computed afresh from the battery's current readings, not stale
    // ones.
    EXPECT_EQ(times->valuesArray(),
        APTimeRemainingModule::rows(battery->currentCharge(), battery->isCharging(),
            battery->timeRemainingEstimate(), battery->timeToFull()));
}

// The 30-second refresh wakes nobody of its own: it comes with every other
// 15 s reading of the battery.
TEST_F(ModuleListTest, TheThirtySecondRefreshRidesOnEveryOtherReadingTick)
{
    auto battery = makeBattery();
    auto list = MWViewController::controller<APModuleListViewController>(context(battery.get()));
    // Creating the view is enough here; TheBatteryForgetsTheListWhenItGoes shows that this also
    // makes the list the battery's delegate.
    list->view();
    int posts = 0;
    center.addObserver(APNotificationValuesDidChange, nullptr, [&](const MWNotification &) { ++posts; });
    // The cast holds because makeBattery always builds a PLSysfsPowerSources.
    auto *sources = static_cast<PLSysfsPowerSources *>(battery->powerSources());
    sources->tick();
    EXPECT_EQ(posts, 0) << "nothing changed, and 15 s are not 30";
    // The second 15-second tick reaches 30 seconds and brings the one refresh.
    sources->tick();
    EXPECT_EQ(posts, 1);
}

TEST_F(ModuleListTest, WithoutABatteryShowsTheNoticeAndBuildsTheModulesWhenOneAppears)
{
    // Removed before the battery is built, so the model starts with no battery at all.
    power.removeSupply(QStringLiteral("BAT0"));
    auto battery = makeBattery();
    auto list = MWViewController::controller<APModuleListViewController>(context(battery.get()));
    list->view()->resize(320, list->view()->height());
    int posts = 0;
    center.addObserver(APNotificationValuesDidChange, nullptr, [&](const MWNotification &) { ++posts; });
    EXPECT_TRUE(list->showsNoBatteryView());
    EXPECT_EQ(list->numberOfRows(), 0);
    // Without modules, the list is exactly as tall as the notice.
    EXPECT_EQ(list->view()->height(), list->ui.noBatteryView->height());
    // Still the delegate: the panel text must not freeze.
    EXPECT_EQ(battery->delegate(), list.get());
    // Even without a battery, the timer's refresh is still announced.
    list->batteryValuesDidChange(nullptr); // the 30-second timer
    EXPECT_EQ(posts, 1);

    // The power supply watcher finds the new battery and the model re-reads.
    power.addSupply(QStringLiteral("BAT0"), FakePowerSupply::chargeBattery());
    // The watcher finds the supply asynchronously, so the test polls up to the given limit instead
    // of checking once.
    ASSERT_EVENTUALLY_TRUE(!list->showsNoBatteryView(), 20000);
    ASSERT_EQ(list->numberOfRows(), 6);
    EXPECT_EQ(list->module<APCurrentChargeModule>()->ui.levelLabel->text(), QStringLiteral("57%"));
    EXPECT_GT(list->view()->height(), list->ui.noBatteryView->height());
    // At least two, not exactly two, because the number of re-reads while the watcher catches up
    // can vary.
    EXPECT_GE(posts, 2);
}

TEST_F(ModuleListTest, TheBatteryForgetsTheListWhenItGoes)
{
    auto battery = makeBattery();
    {
        auto list = MWViewController::controller<APModuleListViewController>(context(battery.get()));
        list->view();
        EXPECT_EQ(battery->delegate(), list.get());
    }
    EXPECT_EQ(battery->delegate(), nullptr);
    // Runs only to show that an update after the list is gone does not call into the destroyed
    // list.
    battery->update(); // must not reach the list
}

TEST_F(ModuleListTest, ChargeModuleShowsLevelAndCharge)
{
    auto battery = makeBattery();
    auto module = MWViewController::controller<APCurrentChargeModule>(context(battery.get()));
    module->view();
    EXPECT_EQ(module->ui.levelLabel->text(), QStringLiteral("57%"));
    // 57% of the 4500 mAh current maximum is 2565 mAh.
    EXPECT_EQ(module->ui.chargeLabel->text(), QStringLiteral("(2565 / 4500 mAh)"));
    EXPECT_DOUBLE_EQ(module->ui.progressView->doubleValue(), battery->chargeLevel());
    EXPECT_EQ(module->ui.progressView->currentFillColor(), QColor::fromRgbF(0.0f, 0.48f, 1.0f));
}

// The tables take the window's scheme whether the window was dark before
// they were shown in it or turns dark later.
TEST_F(ModuleListTest, TablesFollowTheWindowsScheme)
{
    auto battery = makeBattery();
    // Runs once with the window dark before showing and once with it turned dark afterwards; both
    // must end with dark tables.
    for (const bool darkFirst : {true, false}) {
        QWidget window;
        window.setPalette(mw_appearancePalette(darkFirst));
        auto list = MWViewController::controller<APModuleListViewController>(context(battery.get()));
        list->view()->setParent(&window);
        list->view()->resize(320, 10);
        list->updateModules();
        window.show();
        if (!darkFirst)
            window.setPalette(mw_appearancePalette(true));
        const QList<QTableView *> tables = list->view()->findChildren<QTableView *>();
        ASSERT_FALSE(tables.isEmpty());
        for (const QTableView *table : tables) {
            EXPECT_TRUE(mw_isDark(table->palette())) << "dark first: " << darkFirst;
            // The text colour must be light (lightness above 128) as well as the palette counted
            // as dark.
            EXPECT_GT(table->palette().color(QPalette::Text).lightness(), 128) << "dark first: " << darkFirst;
        }
        // Detached before the window leaves scope, since the list owns its view and the window
        // would otherwise delete it as a child.
        list->view()->setParent(nullptr);
    }
}

TEST_F(ModuleListTest, HealthModuleRows)
{
    auto battery = makeBattery();
    auto module = MWViewController::controller<APHealthModule>(context(battery.get()));
    module->view();
    // Health 90% is 4500 over 5000 mAh.
    const Rows expected {{QStringLiteral("Current Max"), QStringLiteral("4500 mAh")},
        {QStringLiteral("Original Max"), QStringLiteral("5000 mAh")},
        {QStringLiteral("Health"), QStringLiteral("90%")},
        {QStringLiteral("Health Status"), QStringLiteral("Good")}};
    EXPECT_EQ(module->valuesArray(), expected);
    EXPECT_EQ(module->ui.healthPercentLabel->text(), QStringLiteral("90%"));
    EXPECT_EQ(module->view()->height(), module->height());
    // The module is one header plus exactly four rows high.
    EXPECT_EQ(module->height(), module->ui.headerView->height() + 4 * APTableModule::rowHeight);

    // A supply without a health text.
    power.removeAttribute(QStringLiteral("BAT0"), QStringLiteral("health"));
    auto silent = makeBattery();
    auto other = MWViewController::controller<APHealthModule>(context(silent.get()));
    other->view();
    EXPECT_EQ(other->valuesArray().at(3).second, QStringLiteral("Unknown"));
}

TEST_F(ModuleListTest, HealthWithoutADesignCapacityIsUnknownAndUncoloured)
{
    // With no design capacity, health cannot be worked out, so the text is dashes and the bar has
    // no fill colour.
    power.removeAttribute(QStringLiteral("BAT0"), QStringLiteral("charge_full_design"));
    auto battery = makeBattery();
    auto module = MWViewController::controller<APHealthModule>(context(battery.get()));
    module->view();
    EXPECT_EQ(module->ui.healthPercentLabel->text(), QStringLiteral("---"));
    EXPECT_EQ(module->valuesArray().at(2).second, QStringLiteral("---"));
    EXPECT_EQ(module->ui.progressView->currentFillColor(), std::nullopt);
}

TEST(HealthModuleTest, PercentAndColourThresholds)
{
    // 0.875 gives 87.5, which rounds up to 88; 0.125 gives 12.5, which rounds to the even 12.
    EXPECT_EQ(APHealthModule::healthText(0.875, 5000), QStringLiteral("88%"));
    EXPECT_EQ(APHealthModule::healthText(0.125, 5000), QStringLiteral("12%")); // halves to even
    EXPECT_EQ(APHealthModule::healthText(0, 0), std::nullopt);
    APProgressView view;
    view.setFillColors(APHealthModule::fillColors());
    // 0.5 is the lowest level in green; 0.49 falls below it into red.
    view.setDoubleValue(0.5);
    EXPECT_EQ(view.currentFillColor(), QColor::fromRgbF(0.3f, 0.85f, 0.39f));
    view.setDoubleValue(0.49);
    EXPECT_EQ(view.currentFillColor(), QColor::fromRgbF(0.99f, 0.32f, 0.32f));
}

TEST(TimeRemainingModuleTest, TimeStrings)
{
    const struct
    {
        double minutes;
        const char *text;
    } cases[] = {{0, "0"}, {0.5, "0h 0m"}, {90, "1h 30m"}, {1440, "1d 0h 0m"}, {1500, "1d 1h 0m"}};
    for (const auto &c : cases)
        EXPECT_EQ(APTimeRemainingModule::timeStringWithMinutes(c.minutes), QLatin1String(c.text))
            << c.minutes;
}

TEST(TimeRemainingModuleTest, RowsForACharge)
{
    // 7200 in the third argument shows as 2h 0m in the first row, so the estimate is given in
    // seconds.
    EXPECT_EQ(values(APTimeRemainingModule::rows(5000, false, 7200)),
        (QStringList {QStringLiteral("2h 0m"), QStringLiteral("5h 20m"), QStringLiteral("4h 47m"),
            QStringLiteral("2h 18m"), QStringLiteral("29d 12h 37m"), QStringLiteral("---")}));
    EXPECT_EQ(values(APTimeRemainingModule::rows(5000, false, -1)).first(), QStringLiteral("Calculating..."));
    const QStringList dashes(6, QStringLiteral("---"));
    // -1 means the estimate is still being calculated, -2 means on the adapter, and a zero charge
    // also shows dashes throughout.
    EXPECT_EQ(values(APTimeRemainingModule::rows(5000, false, -2)), dashes); // on the adapter
    EXPECT_EQ(values(APTimeRemainingModule::rows(0, false, 7200)), dashes);
    EXPECT_EQ(APTimeRemainingModule::rows(0, false, 0).at(4).first, QStringLiteral("Standby"));

    // Charging: the discharge rows rest, the time to full is shown.
    const QStringList charging = values(APTimeRemainingModule::rows(5000, true, -2, 5400));
    EXPECT_EQ(charging.mid(0, 5), QStringList(5, QStringLiteral("---")));
    EXPECT_EQ(charging.last(), QStringLiteral("1h 30m"));
    EXPECT_EQ(APTimeRemainingModule::rows(5000, true, -2, 5400).last().first, QStringLiteral("Time to Full"));
    EXPECT_EQ(
        values(APTimeRemainingModule::rows(5000, true, -2, -1)).last(), QStringLiteral("Calculating..."));
}

TEST(ValuesTableModelTest, MissingTextsAndOtherColumnsShowDashes)
{
    APValuesTableModel model;
    // An empty value text and any column past the value both show dashes.
    model.setValuesArray({{QStringLiteral("Cycles"), QString()}});
    EXPECT_EQ(model.text(0, 0), QStringLiteral("Cycles"));
    EXPECT_EQ(model.text(0, 1), QStringLiteral("---"));
    EXPECT_EQ(model.text(0, 2), QStringLiteral("---"));
}

// The modules as a screen reader hears them: every value and caption they
// show is in the accessible tree (a value label keeps its text as its
// name), every control is named, and the bars expose their level.
TEST_F(ModuleListTest, EveryModuleIsHeardAsItIsShown)
{
    auto battery = makeBattery();
    auto list = MWViewController::controller<APModuleListViewController>(context(battery.get()));
    list->view()->resize(320, 10);
    list->updateModules();
    list->view()->show();
    QWidget *shown = list->view();
    const QString level = list->module<APCurrentChargeModule>()->ui.levelLabel->text();
    // A level of dashes would make the heard-text check prove nothing, so a real value is required
    // first.
    EXPECT_NE(level, QStringLiteral("---"));
    EXPECT_TRUE(AccessibleTree::heardTexts(shown).contains(level));
    EXPECT_TRUE(AccessibleTree::heardTexts(shown).contains(
        list->module<APHealthModule>()->ui.healthPercentLabel->text()));
    // Joining into one string makes a failure print every unheard text instead of just a count.
    EXPECT_EQ(AccessibleTree::unheardTexts(shown).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(AccessibleTree::misnamedControls(shown).join(QLatin1Char('\n')).toStdString(), "");

    QAccessibleInterface *bar
        = QAccessible::queryAccessibleInterface(list->module<APCurrentChargeModule>()->ui.progressView);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    ASSERT_NE(bar->valueInterface(), nullptr);
    // The bar reports the level as a percentage, rounded from the 0 to 1 charge level, with a
    // maximum of 100.
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), qRound(battery->chargeLevel() * 100));
    EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 100);
}

// Two batteries: the details table adds each one's rows under its kernel
// name, heard by a screen reader as shown, and the list grows to fit them;
// when the second battery is taken out the table and the list shrink back.
TEST_F(ModuleListTest, TheDetailsShowEachOfTwoBatteries)
{
    // For the second battery: 1900000 of 2000000 design gives 95% health, 1520000 of 1900000 gives
    // 80%, and a zero current gives 0.0 Watts.
    FakePowerSupply::Attributes second = FakePowerSupply::chargeBattery();
    second[QStringLiteral("status")] = QStringLiteral("Unknown");
    second[QStringLiteral("capacity")] = QStringLiteral("80");
    second[QStringLiteral("charge_full_design")] = QStringLiteral("2000000");
    second[QStringLiteral("charge_full")] = QStringLiteral("1900000");
    second[QStringLiteral("charge_now")] = QStringLiteral("1520000");
    second[QStringLiteral("current_now")] = QStringLiteral("0");
    second[QStringLiteral("cycle_count")] = QStringLiteral("40");
    power.addSupply(QStringLiteral("BAT1"), second);
    // A raw pointer is kept because the battery takes ownership, and the test later needs to call
    // recheck directly.
    auto owned = std::make_unique<PLSysfsPowerSources>(PLPowerSupplyScanner::defaultRoot(), nullptr);
    PLSysfsPowerSources *sources = owned.get();
    APBattery battery(std::move(owned));
    auto list = MWViewController::controller<APModuleListViewController>(context(&battery));
    list->view()->resize(320, 10);
    list->updateModules();
    list->view()->show();
    auto *details = list->module<APDetailsModule>();
    ASSERT_NE(details, nullptr);
    details->update();

    const QStringList expected[] = {
        {QStringLiteral("BAT0"), QStringLiteral("57% · Discharging")},
        {QStringLiteral("BAT0 Health"), QStringLiteral("90% · 312 Cycles")},
        {QStringLiteral("BAT0 Power"), QStringLiteral("13.7 Watts · 11.40 V")},
        {QStringLiteral("BAT1"), QStringLiteral("80% · Idle")},
        {QStringLiteral("BAT1 Health"), QStringLiteral("95% · 40 Cycles")},
        {QStringLiteral("BAT1 Power"), QStringLiteral("0.0 Watts · 11.40 V")},
    };
    // Three rows per battery are added after the table's own rows.
    ASSERT_EQ(details->numberOfRowsInTableView(), APDetailsRows::rowCount + 6);
    EXPECT_EQ(details->tableView(0, 0), QStringLiteral("Cycles")) << "the pair's own rows come first";
    // 312 cycles on BAT0 beats BAT1's 40.
    EXPECT_EQ(details->tableView(1, 0), QStringLiteral("312")) << "the higher count of the two";
    const QSet<QString> heard = AccessibleTree::heardTexts(list->view());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(details->tableView(0, APDetailsRows::rowCount + i), expected[i][0]);
        EXPECT_EQ(details->tableView(1, APDetailsRows::rowCount + i), expected[i][1]);
        for (const QString &text : expected[i])
            EXPECT_TRUE(heard.contains(text)) << qPrintable(text);
    }
    EXPECT_EQ(AccessibleTree::unheardTexts(list->view()).join(QLatin1Char('\n')).toStdString(), "");
    auto stackedHeight = [&] {
        int total = 0;
        for (const auto &module : list->modulesArray())
            total += module->view()->height();
        return total;
    };
    // The details view is 30 pixels plus one row height per row.
    EXPECT_EQ(details->view()->height(), 30 + (APDetailsRows::rowCount + 6) * APTableModule::rowHeight);
    EXPECT_EQ(list->view()->height(), stackedHeight());
    // The pictures for the guide, when asked for.
    if (const QString folder = qEnvironmentVariable("AMPORA_DOCS_DIR"); !folder.isEmpty())
        for (const bool dark : {false, true}) {
            // The guide's pictures are written only when AMPORA_DOCS_DIR is set, once in each
            // scheme.
            list->view()->setPalette(mw_appearancePalette(dark));
            EXPECT_TRUE(details->view()->grab().save(folder
                + (dark ? QStringLiteral("/main-window-two-batteries-dark.png")
                        : QStringLiteral("/main-window-two-batteries-light.png"))));
        }

    // Taken out: back to the table of one battery.
    const int tall = list->view()->height();
    // Calls recheck instead of waiting for the watcher, so the shrink can be checked at once.
    power.removeSupply(QStringLiteral("BAT1"));
    sources->recheck();
    EXPECT_EQ(details->numberOfRowsInTableView(), APDetailsRows::rowCount);
    EXPECT_EQ(details->view()->height(), 30 + APDetailsRows::rowCount * APTableModule::rowHeight);
    // The list loses exactly the six extra rows and stays as tall as its stacked modules.
    EXPECT_EQ(list->view()->height(), tall - 6 * APTableModule::rowHeight);
    EXPECT_EQ(list->view()->height(), stackedHeight());
}
