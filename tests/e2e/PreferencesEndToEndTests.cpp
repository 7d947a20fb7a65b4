#include "DesktopSession.h"
#include "FakePowerSupply.h"
#include "PanelSession.h"
#include "TestTools.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QTest>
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

QString appPath()
{
    return qEnvironmentVariable("AMPORA_APP");
}

class PreferencesEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const QString &tool : {QStringLiteral("trayer"), QStringLiteral("openbox"),
                 QStringLiteral("Xvfb"), QStringLiteral("xdotool")})
            AMPORA_SKIP_WITHOUT_TOOL(TestTools::installed(tool), tool.toStdString());
        ASSERT_TRUE(QFileInfo(appPath()).isExecutable());
        session = std::make_unique<PanelSession>(PanelHost::TrayerLight, PanelEdge::Top, kScreen);
        ASSERT_TRUE(session->isRunning());
        ASSERT_TRUE(pollUntil(
            [&] {
                const QImage first = session->panel();
                QTest::qWait(700);
                empty = session->panel();
                return !first.isNull() && empty == first;
            },
            60000))
            << session->panelReport().toStdString();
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
    void keys(const QStringList &names) const { xdotool(QStringList {QStringLiteral("key")} << names); }
    void click(const QPoint &at, int button) const
    {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
            QStringLiteral("click"), QString::number(button)});
    }

    // The icon once the panel shows it and holds still: the part of the
    // panel that Ampora changed.
    QRect waitForIcon()
    {
        QRect icon;
        pollUntil(
            [&] {
                const QImage first = session->panel();
                icon = changedArea(empty, first);
                if (icon.isNull())
                    return false;
                QTest::qWait(1000);
                return session->panel() == first;
            },
            30000);
        return icon.translated(session->panelArea().topLeft());
    }
    static QRect changedArea(const QImage &a, const QImage &b)
    {
        QRect changed;
        for (int y = 0; y < qMin(a.height(), b.height()); ++y)
            for (int x = 0; x < qMin(a.width(), b.width()); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        return changed;
    }

    // Right-click on the icon, then "Preferences…", the fourth item of
    // Ampora's menu. Answers the preferences window's client frame, the
    // window activated so that keys go to it.
    std::optional<QRect> openPreferences(const QRect &icon)
    {
        click(icon.center(), 3);
        QTest::qWait(800);
        keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
            QStringLiteral("Return")});
        // Off the icon, so that the panel shows it as it is, without hover.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("10"), QStringLiteral("700")});
        QString id;
        if (!pollUntil(
                [&] {
                    id = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--name"), kPreferencesTitle})
                             .section(QLatin1Char('\n'), 0, 0);
                    return !id.isEmpty();
                },
                20000))
            return std::nullopt;
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        const QRect frame = session->windowGeometry(id);
        // The pane's widgets take the keys once the window is shown.
        QTest::qWait(500);
        return frame;
    }

    // The toolbar's second item, under its bell.
    void openNotificationsPane(const QRect &window)
    {
        click(window.topLeft() + QPoint(114, 25), 1);
        QTest::qWait(500);
        // The warning's box, its level's box, then the level's slider.
        keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab")});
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
    const QRect icon = waitForIcon();
    ASSERT_TRUE(icon.isValid()) << "no icon on the panel";
    const QImage withText = session->panel();
    const std::optional<QRect> window = openPreferences(icon);
    ASSERT_TRUE(window.has_value()) << "the panel menu opened no preferences window";

    // The pane opens with the login switch in focus.
    keys({QStringLiteral("space")});
    ASSERT_EVENTUALLY_TRUE(QFileInfo::exists(autostartEntry()), 10000);
    EXPECT_TRUE(QSettings(autostartEntry(), QSettings::IniFormat)
                    .value(QStringLiteral("Desktop Entry/Exec"))
                    .toString()
                    .contains(QLatin1String("/ampora-helper")));
    keys({QStringLiteral("space")});
    ASSERT_EVENTUALLY_TRUE(!QFileInfo::exists(autostartEntry()), 10000);

    // Past the window's switches (the one for keeping it above others is
    // off while it closes on losing focus) to the panel text's switch.
    keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
        QStringLiteral("space")});
    ASSERT_EVENTUALLY_TRUE(
        savedSetting(QStringLiteral("ShowInMenuBar")).toString() == QLatin1String("false"), 10000);
    ASSERT_EVENTUALLY_TRUE(!changedArea(withText, session->panel()).isNull(), 10000)
        << "the panel still shows the text";

    keys({QStringLiteral("space")});
    ASSERT_EVENTUALLY_TRUE(
        savedSetting(QStringLiteral("ShowInMenuBar")).toString() == QLatin1String("true"), 10000);
    if (!pollUntil([&] { return changedArea(withText, session->panel()).isNull(); }, 10000)) {
        session->panel().save(QDir::current().filePath(QStringLiteral("PreferencesEndToEnd-text-back.png")));
        withText.save(QDir::current().filePath(QStringLiteral("PreferencesEndToEnd-text-before.png")));
        FAIL() << "the text is not back as it was";
    }
}

TEST_F(PreferencesEndToEnd, TheLowBatteryLevelIsSavedAndKeptAfterARestart)
{
    const QString level = QStringLiteral("Notifications/Battery/level-amount");
    startApp();
    QRect icon = waitForIcon();
    ASSERT_TRUE(icon.isValid()) << "no icon on the panel";
    std::optional<QRect> window = openPreferences(icon);
    ASSERT_TRUE(window.has_value()) << "the panel menu opened no preferences window";
    openNotificationsPane(*window);
    // From the default 20 % one page up.
    keys({QStringLiteral("Prior")});
    ASSERT_EVENTUALLY_TRUE(savedSetting(level).toInt() == 30, 10000)
        << savedSetting(level).toString().toStdString();

    ASSERT_TRUE(stopApp());
    EXPECT_EQ(savedSetting(level).toInt(), 30);
    startApp();
    icon = waitForIcon();
    ASSERT_TRUE(icon.isValid()) << "no icon on the panel after the restart";
    window = openPreferences(icon);
    ASSERT_TRUE(window.has_value()) << "no preferences window after the restart";
    openNotificationsPane(*window);
    // The slider starts where it was left: one page up from there.
    keys({QStringLiteral("Prior")});
    ASSERT_EVENTUALLY_TRUE(savedSetting(level).toInt() == 40, 10000)
        << savedSetting(level).toString().toStdString();
}
