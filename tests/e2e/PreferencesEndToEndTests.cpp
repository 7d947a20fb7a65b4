#include "APSnapshotStore.h"
#include "DesktopSession.h"
#include "FakePowerSupply.h"
#include "PanelSession.h"
#include "TestEnvironment.h"
#include "TestTools.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

#include "PollUntil.h"

// The real Ampora program's preferences as a user reaches them: the panel
// menu opens the window, the keyboard works its switches and sliders, and
// what is changed shows on the panel, lands in the settings file and the
// autostart folder, and is still there after a restart.
namespace {
const QSize kScreen(1024, 768);
const QString kPreferencesTitle = QStringLiteral("^Ampora Preferences$");
// The main window is known by its width.
constexpr int kMainWindowWidth = 340;

QString appPath()
{
    return qEnvironmentVariable("AMPORA_APP");
}

// Where two pictures differ inside `area`, or a null rectangle.
QRect changedArea(const QImage &a, const QImage &b, const QRect &area)
{
    return differenceIn(a, b, area);
}

class PreferencesEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const QString &tool : {QStringLiteral("trayer"), QStringLiteral("openbox"),
                 QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("xprop")})
            AMPORA_SKIP_WITHOUT_TOOL(TestTools::installed(tool), tool.toStdString());
        AMPORA_SKIP_WITHOUT_TOOL(TestTools::pythonModule(QStringLiteral("pyatspi")), "python3-pyatspi");
        ASSERT_TRUE(QFileInfo(appPath()).isExecutable());
        session = std::make_unique<PanelSession>(PanelHost::TrayerLight, PanelEdge::Top, kScreen);
        ASSERT_TRUE(session->panelIsMapped()) << session->panelReport().toStdString();
        empty = session->waitForPanel();
        ASSERT_FALSE(empty.isNull()) << "the panel never showed; " << session->panelReport().toStdString();
        // Not a first start: no welcome window in front.
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("WelcomeWindowShown"), true);
        settings.setValue(QStringLiteral("kUserDefaultsHideAtStartup"), true);
        power.addLaptop();
        environment = session->environment() << QStringLiteral("AMPORA_POWER_SUPPLY_DIR=") + power.root();
    }

    QString settingsPath() const { return session->configHome() + QStringLiteral("/Ampora/Ampora.conf"); }
    QString autostartEntry() const
    {
        return session->configHome() + QStringLiteral("/autostart/org.ampora.AmporaHelper.desktop");
    }
    QVariant savedSetting(const QString &key) const
    {
        return QSettings(settingsPath(), QSettings::IniFormat).value(key);
    }

    void startApp() { app = std::make_unique<SessionProcess>(appPath(), QStringList {}, environment); }
    bool stopApp()
    {
        app->process().terminate();
        const bool stopped = app->waitForFinished(10000);
        app.reset();
        return stopped;
    }

    QString xdotool(const QStringList &arguments) const { return session->xdotool(arguments); }
    void keys(const QStringList &names) const { session->keys(names); }

    // Right-click on the icon, then "Preferences…" in Ampora's menu.
    // Answers the preferences window's client frame, the window activated
    // so that keys go to it.
    ::testing::AssertionResult openPreferences(const QRect &icon, QRect *frame = nullptr)
    {
        if (::testing::AssertionResult opened = session->openPanelMenu(icon); !opened)
            return opened;
        if (::testing::AssertionResult chosen = session->chooseMenuItem(QStringLiteral("Preferences…"));
            !chosen)
            return chosen;
        // Off the icon, so that the panel shows it as it is, without hover.
        session->movePointer(QPoint(10, kScreen.height() - 68));
        QString id;
        if (!pollUntil(
                [&] {
                    id = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--name"), kPreferencesTitle})
                             .section(QLatin1Char('\n'), 0, 0);
                    return !id.isEmpty();
                },
                PanelSession::patienceMs))
            return ::testing::AssertionFailure() << "\"Preferences…\" opened no preferences window";
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        if (frame)
            *frame = session->windowGeometry(id);
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<PanelSession> session;
    FakePowerSupply power;
    QStringList environment;
    std::unique_ptr<SessionProcess> app;
    QImage empty;
};
} // namespace

TEST_F(PreferencesEndToEnd, TheGeneralPaneSwitchesLoginStartAndThePanelText)
{
    startApp();
    const QRect icon = session->waitForIcon(empty);
    ASSERT_TRUE(icon.isValid()) << "no icon on the panel";
    const QImage withText = session->waitForStill(session->panelArea());
    ASSERT_TRUE(openPreferences(icon));

    // A click on the login switch, then the keyboard (the click gave it the focus).
    const QString login = QStringLiteral("Start Ampora at login");
    ASSERT_TRUE(session->clickAccessible(login));
    ASSERT_EVENTUALLY_TRUE(QFileInfo::exists(autostartEntry()), PanelSession::patienceMs)
        << "\"" << login.toStdString() << "\" wrote no autostart entry";
    EXPECT_TRUE(QSettings(autostartEntry(), QSettings::IniFormat)
                    .value(QStringLiteral("Desktop Entry/Exec"))
                    .toString()
                    .contains(QLatin1String("/ampora-helper")));
    keys({QStringLiteral("space")});
    ASSERT_EVENTUALLY_TRUE(!QFileInfo::exists(autostartEntry()), PanelSession::patienceMs);

    const QString panelText = QStringLiteral("Show a text beside the panel icon");
    ASSERT_TRUE(session->clickAccessible(panelText));
    ASSERT_EVENTUALLY_TRUE(savedSetting(QStringLiteral("ShowInMenuBar")).toString() == QLatin1String("false"),
        PanelSession::patienceMs);
    ASSERT_EVENTUALLY_TRUE(
        !changedArea(withText, session->grab(), session->panelArea()).isNull(), PanelSession::patienceMs)
        << "the panel still shows the text";

    keys({QStringLiteral("space")});
    ASSERT_EVENTUALLY_TRUE(savedSetting(QStringLiteral("ShowInMenuBar")).toString() == QLatin1String("true"),
        PanelSession::patienceMs);
    EXPECT_TRUE(
        pollUntil([&] { return changedArea(withText, session->grab(), session->panelArea()).isNull(); },
            PanelSession::patienceMs))
        << "the text is not back as it was";
}

// The limit chosen in the General pane goes to the privileged helper; here
// a stand-in that records what it was asked to set.
TEST_F(PreferencesEndToEnd, TheChargeLimitChosenInTheGeneralPaneReachesTheHelper)
{
    power.setAttribute(
        QStringLiteral("BAT0"), QStringLiteral("charge_control_end_threshold"), QStringLiteral("100"));
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString record = scratch.filePath(QStringLiteral("arguments"));
    const QString standIn = scratch.filePath(QStringLiteral("charge-limit"));
    {
        QFile script(standIn);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Written whole, then put in place, so that the test never reads half.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.new' && mv '%1.new' '%1'\n")
                         .arg(record)
                         .toUtf8());
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    environment << QStringLiteral("AMPORA_CHARGE_LIMIT_HELPER=") + standIn;
    startApp();
    const QRect icon = session->waitForIcon(empty);
    ASSERT_TRUE(icon.isValid()) << "no icon on the panel";
    ASSERT_TRUE(openPreferences(icon));

    // Qt names a combo box after its current item, "Off" for no limit; its
    // caption labels it.
    const QString limit = QStringLiteral("Off");
    ASSERT_TRUE(session->waitForAccessible(limit, QStringLiteral("combo box")))
        << session->accessibleTree().toStdString();
    // A click gives the box the focus (and may open its list); typing picks
    // the item that starts so, Return takes it.
    ASSERT_TRUE(session->clickAccessible(limit, QStringLiteral("combo box")));
    keys({QStringLiteral("8"), QStringLiteral("Return")});
    const auto recorded = [&record] {
        QFile arguments(record);
        return arguments.open(QIODevice::ReadOnly) ? QString::fromUtf8(arguments.readAll()) : QString();
    };
    ASSERT_EVENTUALLY_TRUE(recorded() == QLatin1String("BAT0\n80\n"), PanelSession::patienceMs)
        << "the helper was asked for: " << recorded().toStdString();
    EXPECT_EQ(savedSetting(QStringLiteral("ChargeLimit")).toInt(), 80);
}

TEST_F(PreferencesEndToEnd, TheLowBatteryLevelIsSavedAndKeptAfterARestart)
{
    const QString level = QStringLiteral("Notifications/Battery/level-amount");
    const QString slider = QStringLiteral("Battery level");
    startApp();
    QRect icon = session->waitForIcon(empty);
    ASSERT_TRUE(icon.isValid()) << "no icon on the panel";
    ASSERT_TRUE(openPreferences(icon));
    ASSERT_TRUE(session->clickAccessible(QStringLiteral("Notifications"), QStringLiteral("check box")));
    ASSERT_TRUE(session->focusAccessible(slider, QStringLiteral("slider")));
    // From the default 20 % one page up.
    keys({QStringLiteral("Prior")});
    ASSERT_EVENTUALLY_TRUE(savedSetting(level).toInt() == 30, PanelSession::patienceMs)
        << savedSetting(level).toString().toStdString();

    ASSERT_TRUE(stopApp());
    EXPECT_EQ(savedSetting(level).toInt(), 30);
    startApp();
    icon = session->waitForIcon(empty);
    ASSERT_TRUE(icon.isValid()) << "no icon on the panel after the restart";
    ASSERT_TRUE(openPreferences(icon)) << "after the restart";
    ASSERT_TRUE(session->clickAccessible(QStringLiteral("Notifications"), QStringLiteral("check box")));
    const std::optional<AccessibleObject> shown
        = session->waitForAccessible(slider, QStringLiteral("slider"));
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->value.value_or(-1), 30) << "the slider starts where it was left";
    ASSERT_TRUE(session->focusAccessible(slider, QStringLiteral("slider")));
    keys({QStringLiteral("Prior")});
    ASSERT_EVENTUALLY_TRUE(savedSetting(level).toInt() == 40, PanelSession::patienceMs)
        << savedSetting(level).toString().toStdString();
}

// The keyboard alone, read as a screen reader reads it: after the click that
// opens the panel menu (a tray icon takes no keyboard focus), its access keys
// open the preferences, Alt and a caption's letter reach a switch, Space
// turns it, Ctrl+Tab steps through the panes and Esc closes the window; from
// the menu again, the history window changes segment by Ctrl+3 and reads a
// bar of the chart by Tab and the arrows, and Esc closes it.
TEST_F(PreferencesEndToEnd, TheKeyboardAloneWorksPreferencesAndHistory)
{
    startApp();
    const QRect icon = session->waitForIcon(empty);
    ASSERT_TRUE(icon.isValid()) << "no icon on the panel";
    auto hasState = [this](const QString &name, const QString &role, const QString &state) {
        const QList<AccessibleObject> found = session->accessibleObjects(name, role);
        return std::any_of(
            found.cbegin(), found.cend(), [&](const AccessibleObject &o) { return o.has(state); });
    };

    ASSERT_TRUE(session->openPanelMenu(icon));
    session->movePointer(QPoint(10, kScreen.height() - 68));
    keys({QStringLiteral("p")});
    ASSERT_TRUE(session->waitForAccessible(QStringLiteral("Ampora Preferences"), QStringLiteral("frame")))
        << session->accessibleTree().toStdString();
    ASSERT_EVENTUALLY_TRUE(
        hasState(QStringLiteral("Ampora Preferences"), QStringLiteral("frame"), QStringLiteral("active")),
        PanelSession::patienceMs)
        << "the window opened from the menu has the keyboard";

    // Alt+S reaches "Start Ampora at login"; Space turns it on.
    const QString login = QStringLiteral("Start Ampora at login");
    keys({QStringLiteral("alt+s")});
    ASSERT_EVENTUALLY_TRUE(hasState(login, {}, QStringLiteral("focused")), PanelSession::patienceMs)
        << session->accessibleTree().toStdString();
    keys({QStringLiteral("space")});
    ASSERT_EVENTUALLY_TRUE(QFileInfo::exists(autostartEntry()), PanelSession::patienceMs);
    ASSERT_EVENTUALLY_TRUE(hasState(login, {}, QStringLiteral("checked")), PanelSession::patienceMs);

    // Through the panes and round again.
    keys({QStringLiteral("ctrl+Tab")});
    ASSERT_TRUE(session->waitForAccessible(QStringLiteral("Warn when the battery is almost empty")))
        << session->accessibleTree().toStdString();
    ASSERT_EVENTUALLY_TRUE(
        hasState(QStringLiteral("Notifications"), {}, QStringLiteral("checked")), PanelSession::patienceMs);
    keys({QStringLiteral("ctrl+Next")});
    ASSERT_EVENTUALLY_TRUE(
        hasState(QStringLiteral("About"), {}, QStringLiteral("checked")), PanelSession::patienceMs);
    keys({QStringLiteral("ctrl+Tab")});
    ASSERT_TRUE(session->waitForAccessible(login));
    keys({QStringLiteral("Escape")});
    ASSERT_EVENTUALLY_TRUE(
        session->accessibleObjects(QStringLiteral("Ampora Preferences"), QStringLiteral("frame")).isEmpty(),
        PanelSession::patienceMs)
        << "Esc closes the preferences";

    // The history window, from the menu's "Power History…" by its key.
    ASSERT_TRUE(session->openPanelMenu(icon));
    session->movePointer(QPoint(10, kScreen.height() - 68));
    keys({QStringLiteral("i")});
    ASSERT_TRUE(session->waitForAccessible(QStringLiteral("Power History")))
        << session->accessibleTree().toStdString();
    ASSERT_EVENTUALLY_TRUE(
        hasState(QStringLiteral("Power History"), {}, QStringLiteral("active")), PanelSession::patienceMs);
    const std::optional<AccessibleObject> day = session->waitForAccessible(QStringLiteral("Day"));
    ASSERT_TRUE(day.has_value());
    EXPECT_EQ(day->description, QStringLiteral("Ctrl+1")) << "the segment names its key";
    keys({QStringLiteral("ctrl+1")});
    ASSERT_EVENTUALLY_TRUE(
        hasState(QStringLiteral("Day"), {}, QStringLiteral("checked")), PanelSession::patienceMs);
    keys({QStringLiteral("ctrl+3")});
    ASSERT_EVENTUALLY_TRUE(
        hasState(QStringLiteral("Month"), {}, QStringLiteral("checked")), PanelSession::patienceMs);
    EXPECT_FALSE(hasState(QStringLiteral("Day"), {}, QStringLiteral("checked")));

    // The segments are the window's first stop, and the keyboard is on the
    // chosen one; the arrows move the choice. Then Tab reaches the chart:
    // End and Left put the keyboard on the month's last day but one, heard
    // with its durations.
    ASSERT_EVENTUALLY_TRUE(
        hasState(QStringLiteral("Month"), {}, QStringLiteral("focused")), PanelSession::patienceMs)
        << session->accessibleTree().toStdString();
    keys({QStringLiteral("Right")});
    ASSERT_EVENTUALLY_TRUE(
        hasState(QStringLiteral("Year"), {}, QStringLiteral("checked")), PanelSession::patienceMs);
    keys({QStringLiteral("Left")});
    ASSERT_EVENTUALLY_TRUE(
        hasState(QStringLiteral("Month"), {}, QStringLiteral("focused")), PanelSession::patienceMs);
    const std::optional<AccessibleObject> chart = session->waitForAccessible(QStringLiteral("Power history"));
    ASSERT_TRUE(chart.has_value());
    for (int i = 0; i < 6 && !hasState(QStringLiteral("Power history"), {}, QStringLiteral("focused")); ++i) {
        keys({QStringLiteral("Tab")});
        pollUntil(
            [&] { return hasState(QStringLiteral("Power history"), {}, QStringLiteral("focused")); }, 1000);
    }
    ASSERT_TRUE(hasState(QStringLiteral("Power history"), {}, QStringLiteral("focused")))
        << session->accessibleTree().toStdString();
    keys({QStringLiteral("End"), QStringLiteral("Left")});
    // Bars are titled by month and day, their details (as the pointer
    // shows them) by the date.
    const QDate today = QDate::currentDate();
    const QDate lastButOne(today.year(), today.month(), today.daysInMonth() - 1);
    const QString title = lastButOne.toString(QStringLiteral("MM/dd"));
    std::optional<AccessibleObject> bar;
    ASSERT_TRUE(pollUntil(
        [&] {
            const QList<AccessibleObject> bars
                = session->accessibleObjects(title, QStringLiteral("list item"));
            if (!bars.isEmpty() && bars.constFirst().has(QStringLiteral("focused")))
                bar = bars.constFirst();
            return bar.has_value();
        },
        PanelSession::patienceMs))
        << session->accessibleTree().toStdString();
    EXPECT_TRUE(bar->description.startsWith(QStringLiteral("On Battery: ")))
        << bar->description.toStdString();
    EXPECT_TRUE(bar->description.contains(QStringLiteral(", Fully Charged: ")))
        << bar->description.toStdString();
    EXPECT_TRUE(session->waitForAccessible(
        lastButOne.toString(QStringLiteral("MMM d, yyyy")), QStringLiteral("label")))
        << "the bar's details show; " << session->accessibleTree().toStdString();

    // Esc puts the bar's details away, then closes the window.
    keys({QStringLiteral("Escape"), QStringLiteral("Escape")});
    ASSERT_EVENTUALLY_TRUE(
        session->accessibleObjects(QStringLiteral("Power History"), QStringLiteral("frame")).isEmpty(),
        PanelSession::patienceMs);
}

// The whole way through with the keyboard after one click: the click on the
// icon opens the main window; Tab reaches "Show Power History", Space opens
// the history, Ctrl+3 shows the month and "Earlier" pages back; Ctrl+, opens
// the preferences, Ctrl+Tab the Notifications pane, the arrows move the
// low-battery level; Esc closes each window in turn until none is left.
TEST_F(PreferencesEndToEnd, TheKeyboardAloneGoesFromTheMainWindowToTheLowBatteryLevel)
{
    // A history that began two months ago: after a page back, "Earlier" is
    // still there and keeps the keyboard.
    const QString dataHome = TestEnvironment::makeFolder(QStringLiteral("route-data"));
    {
        APSnapshotStore store(dataHome + QStringLiteral("/Ampora/") + APSnapshotStore::storeFileName(),
            APSnapshotStore::OpenMode::CreateIfMissing);
        const QDate before = QDate::currentDate().addMonths(-2);
        for (const QDate &day : {QDate(before.year(), before.month(), 10), QDate::currentDate()}) {
            APSnapshot snapshot;
            snapshot.date = double(QDateTime(day, QTime(9, 0)).toSecsSinceEpoch());
            snapshot.chargeLevel = 60.0;
            snapshot.isConnectedToPowerSource = false;
            snapshot.isCharging = false;
            snapshot.isFullyCharged = false;
            store.save(snapshot);
        }
        store.waitForPendingSaves();
    }
    environment << QStringLiteral("XDG_DATA_HOME=") + dataHome;
    startApp();
    const QRect icon = session->waitForIcon(empty);
    ASSERT_TRUE(icon.isValid()) << "no icon on the panel";
    auto hasState = [this](const QString &name, const QString &role, const QString &state) {
        const QList<AccessibleObject> found = session->accessibleObjects(name, role);
        return std::any_of(
            found.cbegin(), found.cend(), [&](const AccessibleObject &o) { return o.has(state); });
    };
    // The main window (a panel, not a frame) is known by its width.
    auto mainWindows = [this] {
        QList<AccessibleObject> found = session->accessibleObjects(QStringLiteral("Ampora"));
        found.removeIf([](const AccessibleObject &o) { return o.rect.width() != kMainWindowWidth; });
        return found;
    };
    // Tab until `name` has the keyboard, a stop at a time.
    auto tabTo = [&](const QString &name, const QString &role) {
        for (int i = 0; i < 12 && !hasState(name, role, QStringLiteral("focused")); ++i) {
            keys({QStringLiteral("Tab")});
            pollUntil([&] { return hasState(name, role, QStringLiteral("focused")); }, 1000);
        }
        return hasState(name, role, QStringLiteral("focused"));
    };

    // The only use of the pointer.
    session->click(icon.center(), 1);
    ASSERT_EVENTUALLY_TRUE(!mainWindows().isEmpty(), PanelSession::patienceMs)
        << "a click on the icon opens the main window; " << session->accessibleTree().toStdString();
    const QString showHistory = QStringLiteral("Show Power History");
    ASSERT_TRUE(tabTo(showHistory, QStringLiteral("push button")))
        << "the main window has the keyboard; " << session->accessibleTree().toStdString();
    keys({QStringLiteral("space")});
    ASSERT_TRUE(session->waitForAccessible(QStringLiteral("Power History"), {}))
        << session->accessibleTree().toStdString();
    ASSERT_EVENTUALLY_TRUE(
        hasState(QStringLiteral("Power History"), {}, QStringLiteral("active")), PanelSession::patienceMs);

    keys({QStringLiteral("ctrl+3")});
    ASSERT_EVENTUALLY_TRUE(
        hasState(QStringLiteral("Month"), {}, QStringLiteral("checked")), PanelSession::patienceMs);
    const QDate thisMonth = QDate::currentDate();
    ASSERT_TRUE(
        session->waitForAccessible(thisMonth.toString(QStringLiteral("MMM yyyy")), QStringLiteral("label")))
        << "the period shows; " << session->accessibleTree().toStdString();
    const QString earlier = QStringLiteral("Earlier");
    ASSERT_TRUE(tabTo(earlier, QStringLiteral("push button"))) << session->accessibleTree().toStdString();
    keys({QStringLiteral("space")});
    const QString lastMonth = thisMonth.addMonths(-1).toString(QStringLiteral("MMM yyyy"));
    EXPECT_TRUE(session->waitForAccessible(lastMonth, QStringLiteral("label")))
        << "the period is the month before; " << session->accessibleTree().toStdString();

    keys({QStringLiteral("ctrl+comma")});
    ASSERT_TRUE(session->waitForAccessible(QStringLiteral("Ampora Preferences"), QStringLiteral("frame")))
        << "Ctrl+, opens the preferences; " << session->accessibleTree().toStdString();
    ASSERT_EVENTUALLY_TRUE(
        hasState(QStringLiteral("Ampora Preferences"), QStringLiteral("frame"), QStringLiteral("active")),
        PanelSession::patienceMs);
    keys({QStringLiteral("ctrl+Tab")});
    ASSERT_EVENTUALLY_TRUE(
        hasState(QStringLiteral("Notifications"), {}, QStringLiteral("checked")), PanelSession::patienceMs);
    const QString slider = QStringLiteral("Battery level");
    ASSERT_TRUE(tabTo(slider, QStringLiteral("slider"))) << session->accessibleTree().toStdString();
    // From the default 20 %, ten steps down: the level the alert keeps is
    // the nearest of its steps, here 10 %.
    const QString level = QStringLiteral("Notifications/Battery/level-amount");
    keys(QStringList(10, QStringLiteral("Left")));
    ASSERT_EVENTUALLY_TRUE(savedSetting(level).toInt() == 10, PanelSession::patienceMs)
        << savedSetting(level).toString().toStdString();
    const std::optional<AccessibleObject> moved
        = session->waitForAccessible(slider, QStringLiteral("slider"));
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->value.value_or(-1), 10);
    EXPECT_TRUE(session->waitForAccessible(QStringLiteral("When battery level drops below 10%")))
        << "the caption follows; " << session->accessibleTree().toStdString();

    // Esc closes the window that has the keyboard; the one before gets it back.
    keys({QStringLiteral("Escape")});
    ASSERT_EVENTUALLY_TRUE(
        session->accessibleObjects(QStringLiteral("Ampora Preferences"), QStringLiteral("frame")).isEmpty(),
        PanelSession::patienceMs);
    ASSERT_EVENTUALLY_TRUE(
        hasState(QStringLiteral("Power History"), {}, QStringLiteral("active")), PanelSession::patienceMs)
        << session->accessibleTree().toStdString();
    keys({QStringLiteral("Escape")});
    ASSERT_EVENTUALLY_TRUE(
        session->accessibleObjects(QStringLiteral("Power History"), {}).isEmpty(), PanelSession::patienceMs);
    ASSERT_EVENTUALLY_TRUE(hasState(showHistory, QStringLiteral("push button"), QStringLiteral("focused")),
        PanelSession::patienceMs)
        << "the main window has the keyboard back; " << session->accessibleTree().toStdString();
    keys({QStringLiteral("Escape")});
    ASSERT_EVENTUALLY_TRUE(mainWindows().isEmpty(), PanelSession::patienceMs)
        << "no window is left; " << session->accessibleTree().toStdString();
    EXPECT_EQ(savedSetting(level).toInt(), 10);
}
