/*
 * Tests the app delegate against a fake power supply and a status item host that discards what it
 * gets. One delegate is launched for the whole AppDelegateTest suite, so SetUp returns the
 * preferences the tests toggle to the same starting values, and the battery test moves the charge
 * back to 57 % before it ends. The checks cover the badge, the shared accessors, preference
 * changes applied on a later event loop turn, window types under the dock-icon setting, and the
 * login item. Two plain tests then make their own delegates to check that its shared objects leave
 * with it and that queued snapshots reach the disk.
 */
#include "APAppDelegate.h"
#include "APBattery.h"
#include "APBatteryNotifications.h"
#include "APMenuBarTitle.h"
#include "APSnapshotRecorder.h"
#include "APSnapshotStore.h"
#include "FakePowerSupply.h"
#include "MWCWelcomeNotifications.h"
#include "MWCore.h"
#include "MWNotificationCenter.h"
#include "MWPreferences.h"
#include "MWUserNotificationCenter.h"
#include "PLAppearance.h"
#include "PLSleepWake.h"
#include "PLStatusItemHost.h"
#include "STStatusItem.h"

#include <QDialog>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <limits>

#include "PollUntil.h"

namespace {
// Claims to show labels and ignores whatever content, menu or geometry it would be given, so the
// delegate runs without a real tray.
class QuietHost : public PLStatusItemHost
{
public:
    bool showsLabels() const override { return true; }
    void setContent(const PLStatusItemContent &) override { }
    void setMenu(QMenu *) override { }
    QRect geometry() const override { return {}; }
};

// One launched app per test program; the delegate's battery model reads the
// fake power supply, so that must come first.
class AppDelegateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The fake sets AMPORA_POWER_SUPPLY_DIR in its constructor, which the delegate's battery
        // model needs when it is made.
        power = new FakePowerSupply;
        power->addLaptop(); // 57 %, discharging
        delegate = new APAppDelegate([] { return std::make_unique<QuietHost>(); });
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching();
    }
    static void TearDownTestSuite()
    {
        // Deleted in the reverse order of making.
        delete delegate;
        delete power;
    }
    void SetUp() override
    {
        // Resets the settings that the tests toggle. processEvents then lets any deferred badge
        // rebuild run before the test body starts.
        MWPreferences *preferences = delegate->preferences();
        preferences->setShowTimeInMenuBar(true);
        preferences->setUsePercentages(true);
        preferences->setRedIcon(true);
        QCoreApplication::processEvents();
    }

    static inline FakePowerSupply *power = nullptr;
    static inline APAppDelegate *delegate = nullptr;
};
} // namespace

TEST_F(AppDelegateTest, LaunchShowsTheChargeInTheStatusItem)
{
    STStatusItem *item = delegate->statusItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->badge(), QStringLiteral("57%"));
    EXPECT_EQ(item->badgeColor(), QColor(Qt::black));
    EXPECT_EQ(item->badgeColorDark(), QColor(Qt::white));
    EXPECT_EQ(item->badgeFont().pointSizeF(), 12.0);
    // A non-empty badge widens the item beyond its minimum; with the badge gone, the settings test
    // below sees exactly the minimum.
    EXPECT_GT(item->length(), STStatusItem::minimumLength);
    EXPECT_EQ(delegate->toolTip().title.left(4), QStringLiteral("57% "));

    // A second call must keep the existing item rather than make a new one.
    delegate->makeStatusItemIfNeeded();
    EXPECT_EQ(delegate->statusItem(), item); // made once
}

TEST_F(AppDelegateTest, SharedAccessorsAnswerTheDelegatesOwnObjects)
{
    // Each row pairs a class's shared accessor with the delegate's own getter. Comparing them as
    // const void * lets one array hold unrelated types.
    const std::pair<const void *, const void *> cases[] = {
        {MWNotificationCenter::defaultNotificationCenter(), delegate->notificationCenter()},
        {MWCore::sharedInstance(), delegate->core()},
        {MWPreferences::sharedPreferences(), delegate->preferences()},
        {PLSleepWake::shared(), delegate->sleepWake()},
        {PLAppearance::sharedInstance(), delegate->appearance()},
        {APBattery::sharedInstance(), delegate->battery()},
        {MWUserNotificationCenter::defaultNotificationCenter(), delegate->userNotificationCenter()},
        {APBatteryNotifications::sharedNotificationCenter(), delegate->batteryNotifications()},
        {APSnapshotRecorder::sharedInstance(), delegate->snapshotRecorder()},
    };
    int row = 0;
    for (const auto &[shared, owned] : cases) {
        // The row number in the trace tells which pair failed.
        SCOPED_TRACE(::testing::Message() << "row " << row++);
        EXPECT_NE(owned, nullptr);
        EXPECT_EQ(shared, owned);
    }
}

TEST_F(AppDelegateTest, SettingChangesRebuildTheBadgeOnALaterTurn)
{
    STStatusItem *item = delegate->statusItem();
    MWPreferences *preferences = delegate->preferences();

    preferences->setUsePercentages(false);
    // Right after the setter the badge is unchanged, which shows the rebuild is queued rather than
    // done in place; the poll then waits for it.
    EXPECT_EQ(item->badge(), QStringLiteral("57%")); // not inside the setter
    POLL_EXPECT_EQ(item->badge().contains(QLatin1Char('%')), false, 10000);

    preferences->setShowTimeInMenuBar(false);
    POLL_EXPECT_EQ(item->badge(), QString(), 10000);
    // With no badge, the item shrinks back to the minimum length.
    EXPECT_EQ(item->length(), STStatusItem::minimumLength);

    preferences->setShowTimeInMenuBar(true);
    preferences->setUsePercentages(true);
    POLL_EXPECT_EQ(item->badge(), QStringLiteral("57%"), 10000);
}

TEST_F(AppDelegateTest, BadgeFollowsTheBatteryAndTurnsRedWhenLow)
{
    STStatusItem *item = delegate->statusItem();
    // setCapacity(4) writes capacity 4 and charge_now 4500000 * 4 / 100 = 180000. update() rereads
    // them synchronously, so the checks below need no poll.
    power->setCapacity(4);
    delegate->battery()->update(); // what the power supply monitor does on a change
    EXPECT_EQ(item->badge(), QStringLiteral("4%"));
    // At 4 % with the red icon setting on, the light and the dark badge colours are both red.
    EXPECT_EQ(item->badgeColor(), APMenuBarTitle::redColor());
    EXPECT_EQ(item->badgeColorDark(), APMenuBarTitle::redColor());

    // Back to 57 %, so the shared battery matches what the other tests expect.
    power->setCapacity(57);
    delegate->battery()->update();
    EXPECT_EQ(item->badge(), QStringLiteral("57%"));
    EXPECT_EQ(item->badgeColor(), QColor(Qt::black));

    // No badge: the colours stay as they were.
    delegate->preferences()->setShowTimeInMenuBar(false);
    // Hiding the badge leaves badgeColor as it was, black from the 57 % update.
    POLL_EXPECT_EQ(item->badge(), QString(), 10000);
    EXPECT_EQ(item->badgeColor(), QColor(Qt::black));
}

TEST_F(AppDelegateTest, DockIconSettingSwitchesWindowsBetweenTaskbarAndTool)
{
    MWPreferences *preferences = delegate->preferences();
    // SetUp does not reset this setting, so the test first turns the taskbar mode on in case an
    // earlier test left it off.
    preferences->setShowDockIcon(true);
    QWidget window;
    window.show();
    POLL_EXPECT_EQ(window.windowType(), Qt::Window, 10000);

    preferences->setShowDockIcon(false);
    // As with the badge, the type changes on a later turn, not inside the setter.
    EXPECT_EQ(window.windowType(), Qt::Window); // applied later, not in the setter
    POLL_EXPECT_EQ(window.windowType(), Qt::Tool, 10000);
    // Switching the window type must leave the window shown.
    EXPECT_TRUE(window.isVisible());

    // A window made afterwards starts out in the same mode.
    QWidget later;
    later.show();
    // Checked without polling: a window shown after the switch is already a tool window.
    EXPECT_EQ(later.windowType(), Qt::Tool);

    preferences->setShowDockIcon(true);
    POLL_EXPECT_EQ(window.windowType(), Qt::Window, 10000);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(AppDelegateTest, WindowsComeBackToTheTaskbarAsTheKindTheyWere)
{
    MWPreferences *preferences = delegate->preferences();
    preferences->setShowDockIcon(true);
    QWidget window;
    QDialog dialog;
    // The dialog must come back as Qt::Dialog, not as a plain Qt::Window, so its kind has to
    // survive the time it spends as a tool window.
    const std::pair<QWidget *, Qt::WindowType> cases[] = {{&window, Qt::Window}, {&dialog, Qt::Dialog}};
    for (const auto &[widget, kind] : cases)
        widget->show();
    for (const auto &[widget, kind] : cases)
        POLL_EXPECT_EQ(widget->windowType(), kind, 10000);

    preferences->setShowDockIcon(false);
    for (const auto &[widget, kind] : cases)
        POLL_EXPECT_EQ(widget->windowType(), Qt::Tool, 10000);

    preferences->setShowDockIcon(true);
    for (const auto &[widget, kind] : cases) {
        POLL_EXPECT_EQ(widget->windowType(), kind, 10000);
        EXPECT_TRUE(widget->isVisible());
    }
}

// The welcome window's start-at-login switch reaches the setting; a
// notification that does not say "enabled" changes nothing.
TEST_F(AppDelegateTest, RunAtLoginNotificationsSetTheLoginItemOnlyWhenTheySayHow)
{
    MWPreferences *preferences = delegate->preferences();
    struct Case
    {
        const char *name;
        QVariantMap userInfo;
        bool expected;
    };
    // The rows run in order and build on each other. "enabled" sets true, the next two rows lack
    // enabledKey and leave it true, "disabled" sets false, and the last row shows that a missing
    // key also leaves false in place.
    const Case cases[] = {
        {"enabled", {{MWCWelcomeNotifications::enabledKey, true}}, true},
        {"without the key", {}, true},
        {"with another key", {{QStringLiteral("state"), false}}, true},
        {"disabled", {{MWCWelcomeNotifications::enabledKey, false}}, false},
        {"without the key again", {}, false},
    };
    for (const Case &c : cases) {
        MWNotificationCenter::defaultNotificationCenter()->postNotificationName(
            MWCWelcomeNotifications::didToggleRunAtLogin, nullptr, c.userInfo);
        // Runs anything the post queued before the setting is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(preferences->startAtLogin(), c.expected) << c.name;
    }
}

// After the suite above has torn its delegate down: a delegate's objects are
// there for the accessors while it lives and withdrawn with it.
TEST(AppDelegateOwnership, ItsObjectsAreWithdrawnWithIt)
{
    // Shows that no delegate from the suite above is still alive before this one is made.
    EXPECT_EQ(MWPreferences::sharedPreferences(), nullptr);
    FakePowerSupply power;
    power.addLaptop();
    {
        // Not launched: the accessors answer from construction on, not only after launch.
        APAppDelegate delegate([] { return std::make_unique<QuietHost>(); });
        EXPECT_EQ(APBattery::sharedInstance(), delegate.battery());
        EXPECT_EQ(MWPreferences::sharedPreferences(), delegate.preferences());
    }
    // Once the scope ends, every accessor must return nullptr.
    EXPECT_EQ(MWPreferences::sharedPreferences(), nullptr);
    EXPECT_EQ(PLSleepWake::shared(), nullptr);
    EXPECT_EQ(PLAppearance::sharedInstance(), nullptr);
    EXPECT_EQ(APBattery::sharedInstance(), nullptr);
    EXPECT_EQ(MWUserNotificationCenter::defaultNotificationCenter(), nullptr);
    EXPECT_EQ(APBatteryNotifications::sharedNotificationCenter(), nullptr);
    EXPECT_EQ(APSnapshotRecorder::sharedInstance(), nullptr);
    EXPECT_EQ(MWNotificationCenter::defaultNotificationCenter(), nullptr);
    EXPECT_EQ(MWCore::sharedInstance(), nullptr);
}

// A launched app goes in reverse order of making: the history window and the
// recorder before the store, and the store only once its writer has put
// every queued snapshot on disk (not after main has returned). Under the
// sanitizers this also shows that nothing is used after it has gone.
TEST(AppDelegateOwnership, TeardownWritesQueuedSnapshotsBeforeTheStoreCloses)
{
    FakePowerSupply power;
    power.addLaptop();
    // 500 saves are queued just before the delegate is destroyed, and all of them must reach the
    // disk.
    constexpr int kQueued = 500;
    // A date range from the lowest to the highest double matches every snapshot.
    const APSnapshotPredicate everything = APSnapshotPredicate::dateRange(
        std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    QString path;
    size_t before = 0;
    {
        APAppDelegate delegate([] { return std::make_unique<QuietHost>(); });
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
        APSnapshotStore *store = delegate.snapshotStore();
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->isOpen());
        path = store->path();
        // Waiting first lets before count the snapshots made at launch, so the final check can
        // expect exactly before + 500.
        store->waitForPendingSaves();
        before = store->find(everything).size();
        for (int i = 0; i < kQueued; ++i) {
            APSnapshot snapshot = store->create();
            // Gives each of the 500 snapshots its own date: 1e9, 1e9 + 1 and so on.
            snapshot.date = 1e9 + double(i);
            store->save(snapshot);
        }
    }
    EXPECT_EQ(MWNotificationCenter::defaultNotificationCenter(), nullptr);
    EXPECT_EQ(MWCore::sharedInstance(), nullptr);
    // A separate read-only store at the same path sees only what reached the disk by the time the
    // delegate's destructor had run.
    const APSnapshotStore reader(path, APSnapshotStore::OpenMode::ReadOnly);
    EXPECT_EQ(reader.find(everything).size(), before + size_t(kQueued));
}
