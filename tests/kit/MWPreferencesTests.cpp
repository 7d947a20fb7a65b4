#include "LogCapture.h"
#include "MWDictionaryUtilities.h"
#include "MWPreferences.h"
#include "PLBundle.h"
#include "PLLoginItems.h"
#include "PLSharedInstance.h"
#include "PLXdgAutostart.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>
#include <memory>

namespace {
class RecordingLoginItems : public PLLoginItems
{
public:
    bool setEnabled(const QString &identifier, bool enabled) override
    {
        calls.append({identifier, enabled});
        return succeed;
    }
    QList<QPair<QString, bool>> calls;
    bool succeed = true;
};

class Preferences : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestEnvironment::makeFolder(QStringLiteral("prefs"));
        path = folder + QStringLiteral("/Ampora.conf");
        PLLoginItems::setShared(&loginItems);
    }
    void TearDown() override { PLLoginItems::setShared(nullptr); }

    std::unique_ptr<MWPreferences> open() { return std::make_unique<MWPreferences>(path); }
    QString fileText() const { return QString::fromUtf8(TestEnvironment::readFile(path)); }
    QVariant saved(const QString &key) const { return QSettings(path, QSettings::IniFormat).value(key); }

    QString folder;
    QString path;
    RecordingLoginItems loginItems;
};

// Points the app's resources at a folder whose defaults plist the test
// writes, for as long as it lives.
class ResourcesOverride
{
public:
    explicit ResourcesOverride(const QByteArray *plist)
        : m_previous(qgetenv("AMPORA_RESOURCES_DIR"))
    {
        const QString dir = TestEnvironment::makeFolder(QStringLiteral("resources"));
        if (plist)
            TestEnvironment::writeFile(dir + QStringLiteral("/defaults-notifications.plist"), *plist);
        qputenv("AMPORA_RESOURCES_DIR", dir.toUtf8());
    }
    ~ResourcesOverride() { qputenv("AMPORA_RESOURCES_DIR", m_previous); }

private:
    QByteArray m_previous;
};

QVariantMap section(const MWPreferences &p, const char *name)
{
    return p.notifications().value(QString::fromLatin1(name)).toMap();
}
} // namespace

TEST_F(Preferences, FirstLaunchUsesDefaultsAndWritesNothing)
{
    auto prefs = open();
    EXPECT_TRUE(prefs->isDocked());
    EXPECT_TRUE(prefs->usePercentages());
    EXPECT_EQ(prefs->soundName(), QStringLiteral("Submarine"));
    EXPECT_TRUE(prefs->showTimeInMenuBar()) << "from the defaults resource";
    EXPECT_FALSE(prefs->startAtLogin());
    EXPECT_FALSE(prefs->showDockIcon());
    EXPECT_FALSE(prefs->hideAtStartup());
    EXPECT_FALSE(prefs->shouldKeepAbove());
    EXPECT_TRUE(prefs->undockedFrame().isNull());
    EXPECT_EQ(section(*prefs, "Battery").value(QStringLiteral("level-amount")).toInt(), 20);
    EXPECT_EQ(section(*prefs, "Charging").value(QStringLiteral("level-amount")).toInt(), 80);
    EXPECT_EQ(section(*prefs, "Charging").value(QStringLiteral("fully-charged-enabled")).toInt(), 1);
    prefs.reset();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(loginItems.calls.isEmpty());
}

TEST_F(Preferences, EveryChangeIsSavedUnderItsExactKey)
{
    auto prefs = open();
    prefs->setStartAtLogin(true);
    prefs->setIsDocked(false);
    prefs->setShowDockIcon(true);
    prefs->setHideAtStartup(true);
    prefs->setUndockedFrame(QStringLiteral("10 20 300 400"));
    prefs->setIsBackgroundApp(true);
    prefs->setShouldKeepAbove(true);
    prefs->setSoundName(QStringLiteral("bell"));
    prefs->setShowTimeInMenuBar(false);
    prefs->setUsePercentages(false);
    prefs->setRedIcon(true);
    QVariantMap notifications = prefs->notifications();
    QVariantMap battery = notifications.value(QStringLiteral("Battery")).toMap();
    battery.insert(QStringLiteral("level-amount"), 30);
    notifications.insert(QStringLiteral("Battery"), battery);
    prefs->setNotifications(notifications);

    const QString text = fileText();
    for (const char *key : {"kUserDefaultsStartAtLogin", "IsDocked", "ShowDockIcon",
             "kUserDefaultsHideAtStartup", "UndockedFrame", "BackgroundApp", "ShouldKeepAbove",
             "NotificationSoundName", "ShowInMenuBar", "UsePercentages", "RedIcon"})
        EXPECT_TRUE(text.contains(QLatin1String(key) + QLatin1Char('='))) << key << "\n"
                                                                          << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[Notifications]")));

    auto reopened = open();
    EXPECT_TRUE(reopened->startAtLogin());
    EXPECT_FALSE(reopened->isDocked());
    EXPECT_TRUE(reopened->showDockIcon());
    EXPECT_TRUE(reopened->hideAtStartup());
    EXPECT_EQ(reopened->undockedFrame(), QStringLiteral("10 20 300 400"));
    EXPECT_TRUE(reopened->shouldKeepAbove());
    EXPECT_EQ(reopened->soundName(), QStringLiteral("bell"));
    EXPECT_FALSE(reopened->showTimeInMenuBar());
    EXPECT_FALSE(reopened->usePercentages());
    EXPECT_TRUE(reopened->redIcon());
    EXPECT_EQ(section(*reopened, "Battery").value(QStringLiteral("level-amount")), QVariant(qlonglong(30)));
    EXPECT_EQ(section(*reopened, "Battery").value(QStringLiteral("level-enabled")), QVariant(qlonglong(1)));
}

TEST_F(Preferences, MergeKeepsSavedEntriesAndAddsMissingOnes)
{
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Notifications/Battery/level-amount"), 50);
        settings.setValue(QStringLiteral("Notifications/Battery/level-enabled"), 0);
        settings.setValue(QStringLiteral("Notifications/Custom/x"), 7);
    }
    auto prefs = open();
    const QVariantMap battery = section(*prefs, "Battery");
    EXPECT_EQ(battery.value(QStringLiteral("level-amount")).toInt(), 50) << "saved entries win";
    EXPECT_EQ(battery.value(QStringLiteral("level-enabled")).toInt(), 0);
    EXPECT_EQ(battery.value(QStringLiteral("reminder-enabled")).toInt(), 1) << "missing entries are added";
    EXPECT_EQ(section(*prefs, "Charging").value(QStringLiteral("level-amount")).toInt(), 80)
        << "a missing section arrives whole";
    EXPECT_EQ(section(*prefs, "Custom").value(QStringLiteral("x")).toInt(), 7);

    // The merged value is what the file now holds.
    EXPECT_EQ(saved(QStringLiteral("Notifications/Charging/fully-charged-enabled")).toInt(), 1);
    EXPECT_EQ(saved(QStringLiteral("Notifications/Battery/level-amount")).toInt(), 50);
}

TEST_F(Preferences, StartAtLoginRegistersOnlyOnChange)
{
    auto prefs = open();
    prefs->setStartAtLogin(false);
    EXPECT_TRUE(loginItems.calls.isEmpty()) << "the same value makes no call";
    prefs->setStartAtLogin(true);
    prefs->setStartAtLogin(true);
    ASSERT_EQ(loginItems.calls.size(), 1);
    EXPECT_EQ(loginItems.calls[0].first, QStringLiteral("org.ampora.AmporaHelper"));
    EXPECT_TRUE(loginItems.calls[0].second);

    // A saved true registers again at the next launch.
    prefs.reset();
    loginItems.calls.clear();
    auto next = open();
    ASSERT_EQ(loginItems.calls.size(), 1);
    EXPECT_TRUE(loginItems.calls[0].second);
}

TEST_F(Preferences, FailedRegistrationIsLoggedAndTheSettingStillSaved)
{
    auto prefs = open();
    LogCapture log;
    loginItems.succeed = false;
    prefs->setStartAtLogin(true);
    EXPECT_TRUE(log.contains(QStringLiteral("Could not add org.ampora.AmporaHelper to the login items")));
    EXPECT_TRUE(prefs->startAtLogin());
    EXPECT_TRUE(saved(QStringLiteral("kUserDefaultsStartAtLogin")).toBool());
    prefs->setStartAtLogin(false);
    EXPECT_TRUE(log.contains(QStringLiteral("Could not remove org.ampora.AmporaHelper to the login items")));
}

TEST_F(Preferences, UndockedFrameNoneRemovesTheKey)
{
    auto prefs = open();
    prefs->setUndockedFrame(QStringLiteral("1 2 3 4"));
    EXPECT_TRUE(fileText().contains(QStringLiteral("UndockedFrame=")));
    prefs->setUndockedFrame(QString());
    EXPECT_FALSE(fileText().contains(QStringLiteral("UndockedFrame")));
    EXPECT_TRUE(open()->undockedFrame().isNull());
}

TEST_F(Preferences, KeepAboveImpliesBackgroundApp)
{
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("BackgroundApp"), false);
        settings.setValue(QStringLiteral("ShouldKeepAbove"), true);
    }
    auto prefs = open();
    EXPECT_TRUE(prefs->isBackgroundApp());
    prefs->setIsBackgroundApp(false);
    EXPECT_TRUE(saved(QStringLiteral("BackgroundApp")).toBool()) << "saved through the getter";
    prefs->setShouldKeepAbove(false);
    EXPECT_FALSE(prefs->isBackgroundApp());
}

TEST_F(Preferences, ToggleAnchoredTwiceRestoresAndSavesTwice)
{
    auto prefs = open();
    int changes = 0;
    QObject context;
    QObject::connect(prefs.get(), &MWPreferences::shouldKeepAboveChanged, &context, [&] { ++changes; });
    prefs->toggleAnchored();
    EXPECT_TRUE(saved(QStringLiteral("ShouldKeepAbove")).toBool());
    prefs->toggleAnchored();
    EXPECT_FALSE(prefs->shouldKeepAbove());
    EXPECT_FALSE(saved(QStringLiteral("ShouldKeepAbove")).toBool());
    EXPECT_EQ(changes, 2);
}

TEST_F(Preferences, DamagedSettingsFileFallsBackToDefaultsAndIsKept)
{
    struct Case
    {
        const char *name;
        QByteArray contents;
        const char *logFragment;
    };
    static const char garbage[] = "\x00\x01\x02[[[\n=\xff\xfe garbage \n";
    const Case cases[] = {
        {"not INI at all", QByteArray(garbage, sizeof garbage - 1), "is not valid"},
        {"a value of the wrong kind", QByteArray("[General]\nIsDocked=banana\nUsePercentages=maybe\n"),
            "is not a boolean"},
        {"a group without a name", QByteArray("[Notifications]\nCharging\\\\level-amount=20\n"),
            "Ignoring the settings in a group without a name under Notifications/Charging"},
        // A list of 4,294,967,295 entries in Qt's binary notation, plain and
        // with its @ and a letter escaped.
        {"a binary value that asks for gigabytes",
            QByteArray("[General]\nRedIcon=true\nUndockedFrame=@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff)\n"),
            "is not valid"},
        {"the same, escaped",
            QByteArray("[General]\nUndockedFrame=\\x40V\\141riant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff)\n"),
            "is not valid"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".bad"));
        ASSERT_TRUE(TestEnvironment::writeFile(path, c.contents));
        LogCapture log;
        auto prefs = open();
        EXPECT_TRUE(prefs->isDocked());
        EXPECT_TRUE(prefs->usePercentages());
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logFragment)))
            << log.lines().join(QLatin1Char('\n')).toStdString();

        prefs->setRedIcon(false);
        QSettings check(path, QSettings::IniFormat);
        EXPECT_EQ(check.status(), QSettings::NoError);
        EXPECT_FALSE(check.value(QStringLiteral("RedIcon")).toBool());
        if (QFile::exists(path + QStringLiteral(".bad"))) {
            EXPECT_EQ(TestEnvironment::readFile(path + QStringLiteral(".bad")), c.contents)
                << "nothing is lost";
        }
    }
}

// A default lives in one place: the shipped defaults resource, or for the
// few the store cannot do without, the built-ins, never both.
TEST_F(Preferences, EachDefaultIsGivenOnce)
{
    const std::optional<QVariantMap> resource
        = mw_dictionaryFromPropertyListWithName(QStringLiteral("defaults-notifications"));
    ASSERT_TRUE(resource.has_value());
    ASSERT_TRUE(resource->contains(QStringLiteral("Notifications")));
    for (auto it = MWPreferences::builtInDefaults().constBegin();
         it != MWPreferences::builtInDefaults().constEnd(); ++it)
        EXPECT_FALSE(resource->contains(it.key())) << qPrintable(it.key());
    EXPECT_EQ(open()->defaultSoundName(), QStringLiteral("Submarine"));
}

TEST_F(Preferences, BrokenDefaultsResourceLeavesTheBuiltIns)
{
    const QByteArray notADictionary
        = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><true/></array></plist>";
    const QByteArray truncated
        = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ShowInMenuBar</key><tr";
    const struct
    {
        const char *name;
        const QByteArray *plist;
    } cases[] = {{"missing", nullptr}, {"not a dictionary", &notADictionary}, {"truncated", &truncated}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        ResourcesOverride resources(c.plist);
        LogCapture log;
        auto prefs = open();
        EXPECT_TRUE(prefs->isDocked());
        EXPECT_TRUE(prefs->usePercentages());
        EXPECT_EQ(prefs->soundName(), QStringLiteral("Submarine"));
        EXPECT_FALSE(prefs->showTimeInMenuBar());
        EXPECT_TRUE(prefs->notifications().isEmpty());
        EXPECT_EQ(log.count(QStringLiteral("defaults-notifications.plist")), 1);
    }
}

TEST(XdgAutostart, StartAtLoginCreatesAndRemovesTheEntry)
{
    const QString settings
        = TestEnvironment::makeFolder(QStringLiteral("autostart")) + QStringLiteral("/Ampora.conf");
    const QString entry
        = TestEnvironment::configHome() + QStringLiteral("/autostart/org.ampora.AmporaHelper.desktop");
    MWPreferences prefs(settings);
    prefs.setStartAtLogin(true);
    ASSERT_TRUE(QFile::exists(entry));
    const QString text = QString::fromUtf8(TestEnvironment::readFile(entry));
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Type=Application\n")));
    EXPECT_TRUE(PLBundle::helperExecutablePath().endsWith(QStringLiteral("/ampora/ampora-helper")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("Exec=\"") + PLBundle::helperExecutablePath() + QStringLiteral("\"\n")))
        << text.toStdString();
    prefs.setStartAtLogin(false);
    EXPECT_FALSE(QFile::exists(entry));
}

TEST(XdgAutostart, ExecIsQuotedAndIdentifiersStayInTheFolder)
{
    const QString exec
        = QString::fromUtf8(PLXdgAutostart::entryContents(QStringLiteral("/opt/my apps/$HOME/100%/a\"b")));
    EXPECT_TRUE(exec.contains(QStringLiteral("Exec=\"/opt/my apps/\\$HOME/100%%/a\\\"b\"\n")))
        << exec.toStdString();
    PLXdgAutostart autostart;
    EXPECT_FALSE(autostart.setEnabled(QStringLiteral("../../evil"), true));
    EXPECT_FALSE(autostart.setEnabled(QString(), true));
}

// An entry written by an older install (the helper inside an app bundle) or
// before the tree moved starts this copy's helper after the next launch,
// while login start is on; what the user or the desktop switched off stays.
TEST(XdgAutostart, LaunchPointsAnOlderEntryAtThisHelper)
{
    const QString entry
        = TestEnvironment::configHome() + QStringLiteral("/autostart/org.ampora.AmporaHelper.desktop");
    const QByteArray older = PLXdgAutostart::entryContents(
        QStringLiteral("/usr/lib/ampora/Ampora.app/Contents/Library/LoginItems/AmporaHelper"));
    const QByteArray current = PLXdgAutostart::entryContents(PLBundle::helperExecutablePath());
    const struct
    {
        const char *name;
        bool startAtLogin;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"on, older entry", true, older, current},
        {"on, current entry", true, current, current},
        {"on, switched off by the desktop", true, older + "Hidden=true\n", older + "Hidden=true\n"},
        {"on, entry removed", true, {}, {}},
        {"off, older entry", false, older, older},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString settings
            = TestEnvironment::makeFolder(QStringLiteral("renew")) + QStringLiteral("/Ampora.conf");
        MWPreferences prefs(settings);
        prefs.setStartAtLogin(c.startAtLogin);
        QFile::remove(entry);
        if (!c.before.isEmpty()) {
            ASSERT_TRUE(TestEnvironment::writeFile(entry, c.before));
        }
        prefs.renewLoginItem();
        EXPECT_EQ(QFile::exists(entry), !c.after.isEmpty());
        if (!c.after.isEmpty()) {
            EXPECT_EQ(TestEnvironment::readFile(entry), c.after);
        }
        QFile::remove(entry);
    }
}

TEST_F(Preferences, NotificationEntriesKeepTheirTypeThroughASaveAndReload)
{
    const QVariantMap entries {
        {QStringLiteral("padded"), QStringLiteral("07")},
        {QStringLiteral("word"), QStringLiteral("true")},
        {QStringLiteral("decimal"), QStringLiteral("2.5")},
        {QStringLiteral("plain"), QStringLiteral("Glass")},
        {QStringLiteral("number"), 7},
        {QStringLiteral("flag"), 1},
    };
    {
        auto prefs = open();
        QVariantMap notifications = prefs->notifications();
        notifications.insert(QStringLiteral("Custom"), entries);
        prefs->setNotifications(notifications);
    }
    auto reopened = open();
    const QVariantMap custom = section(*reopened, "Custom");
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        SCOPED_TRACE(qPrintable(it.key()));
        const QVariant value = custom.value(it.key());
        EXPECT_EQ(value.typeId() == QMetaType::QString, it.value().typeId() == QMetaType::QString);
        EXPECT_EQ(value.toString(), it.value().toString());
    }
    EXPECT_EQ(
        section(*reopened, "Battery").value(QStringLiteral("level-amount")).typeId(), QMetaType::LongLong)
        << "numbers written by hand still read as numbers";
}

// "Notifications" holding a plain value where its group of sections belongs
// is ignored with a log line: the defaults apply, nothing goes silent.
TEST_F(Preferences, APlainNotificationsValueLeavesTheDefaults)
{
    ASSERT_TRUE(TestEnvironment::writeFile(path, QByteArray("[General]\nNotifications=5\n")));
    LogCapture log;
    auto prefs = open();
    EXPECT_EQ(log.count(QStringLiteral("Ignoring the setting Notifications=5")), 1)
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(section(*prefs, "Battery").value(QStringLiteral("level-amount")).toInt(), 20);
    EXPECT_EQ(section(*prefs, "Charging").value(QStringLiteral("fully-charged-enabled")).toInt(), 1);
}

TEST(SharedPreferences, AreTheOwnersStoreWhilePublishedAndNoneOtherwise)
{
    EXPECT_EQ(MWPreferences::sharedPreferences(), nullptr) << "nothing is made on first use";
    {
        MWPreferences owned(MWPreferences::defaultSettingsPath());
        const PLSharedInstance<MWPreferences> publication(&owned);
        EXPECT_EQ(MWPreferences::sharedPreferences(), &owned);
        EXPECT_EQ(MWPreferences::sharedPreferences(), &owned);
    }
    EXPECT_EQ(MWPreferences::sharedPreferences(), nullptr);
}

// The full voltages learnt per battery survive a restart; a read-only store
// (the command line) reads them and writes none; what is not a voltage is
// left out.
TEST_F(Preferences, BatteryFullVoltagesAreKeptPerBattery)
{
    {
        auto prefs = open();
        EXPECT_TRUE(prefs->batteryFullVoltages().isEmpty());
        prefs->setBatteryFullVoltage(QStringLiteral("BAT0"), 12600000);
        prefs->setBatteryFullVoltage(QStringLiteral("BAT1"), 8400000);
        prefs->setBatteryFullVoltage(QStringLiteral("BAT0"), 12610000);
    }
    EXPECT_EQ(saved(QStringLiteral("BatteryFullVoltages/BAT0")).toLongLong(), 12610000);
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("BatteryFullVoltages/BAT2"), QStringLiteral("high"));
    }
    MWPreferences readOnly(path, MWPreferences::Access::ReadOnly);
    const QHash<QString, qint64> expected {
        {QStringLiteral("BAT0"), 12610000}, {QStringLiteral("BAT1"), 8400000}};
    EXPECT_EQ(readOnly.batteryFullVoltages(), expected);
    readOnly.setBatteryFullVoltage(QStringLiteral("BAT0"), 13000000);
    EXPECT_EQ(open()->batteryFullVoltages(), expected);
}
