/*
 * Tests the preferences store against a temporary INI file. Defaults come from a compiled defaults
 * resource plus a few built-ins, and each change is written at once under a fixed key. Saved
 * notification sections are merged with the defaults, and damaged or non-regular settings paths
 * are moved aside to a .bad copy while the defaults apply. A recording login-items object is
 * shared in SetUp and unshared in TearDown, so start-at-login registrations can be counted.
 * Further tests cover the defaults compiler tool, the XDG autostart entry written for login start,
 * the published shared store and per-battery full voltages.
 */
#include "LogCapture.h"
#include "MWDefaultsResource.h"
#include "MWPreferences.h"
#include "PLBundle.h"
#include "PLLoginItems.h"
#include "PLPropertyList.h"
#include "PLSharedInstance.h"
#include "PLXdgAutostart.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {
// Records every setEnabled call with its identifier and requested state. It answers with succeed,
// so a test can make registration fail.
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
    // Each test gets a fresh folder and a settings path inside it. The recorder is shared before
    // any open(), because a store that loads a saved true registers login start while loading.
    void SetUp() override
    {
        folder = TestEnvironment::makeFolder(QStringLiteral("prefs"));
        path = folder + QStringLiteral("/Ampora.conf");
        PLLoginItems::setShared(&loginItems);
    }
    // Clears the shared pointer so no later test reaches this fixture's recorder after it is
    // destroyed.
    void TearDown() override { PLLoginItems::setShared(nullptr); }

    // Each call builds a new store on the same path, which is how these tests model a relaunch.
    std::unique_ptr<MWPreferences> open() { return std::make_unique<MWPreferences>(path); }
    QString fileText() const { return QString::fromUtf8(TestEnvironment::readFile(path)); }
    // Reads the key straight from the file through a fresh QSettings, bypassing the store, to show
    // what was actually written.
    QVariant saved(const QString &key) const { return QSettings(path, QSettings::IniFormat).value(key); }

    QString folder;
    QString path;
    RecordingLoginItems loginItems;
};

// Returns one notification section as a map, or an empty map when that section is absent.
QVariantMap section(const MWPreferences &p, const char *name)
{
    return p.notifications().value(QString::fromLatin1(name)).toMap();
}
} // namespace

// On a first run the values come from the built-ins and the defaults resource. Merely creating and
// destroying the store must not create the file, and a false start-at-login makes no login-item
// call.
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
    // The exact key names in the file, prefixed ones included. A renamed key would leave values
    // saved under the old name unread.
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
    // Numbers come back as qlonglong after a reload. level-enabled was never set here, so it keeps
    // its default of 1 beside the changed amount.
    EXPECT_EQ(section(*reopened, "Battery").value(QStringLiteral("level-amount")), QVariant(qlonglong(30)));
    EXPECT_EQ(section(*reopened, "Battery").value(QStringLiteral("level-enabled")), QVariant(qlonglong(1)));
}

// The file is prepared with QSettings before the store opens. Saved Battery entries override the
// defaults, missing Battery keys and the whole Charging section are filled in, and the unknown
// Custom section survives. The merged result is also written back.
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

// Setting the value the store already holds makes no call, so the first false and the second true
// are both skipped. After a relaunch, a saved true registers exactly once more.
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

// A failed registration is only logged: the in-memory value and the file still change.
// Unregistering logs its own line on failure.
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

// An empty string deletes the key instead of writing an empty value, so a reopened store sees a
// null frame.
TEST_F(Preferences, UndockedFrameNoneRemovesTheKey)
{
    auto prefs = open();
    prefs->setUndockedFrame(QStringLiteral("1 2 3 4"));
    EXPECT_TRUE(fileText().contains(QStringLiteral("UndockedFrame=")));
    prefs->setUndockedFrame(QString());
    EXPECT_FALSE(fileText().contains(QStringLiteral("UndockedFrame")));
    EXPECT_TRUE(open()->undockedFrame().isNull());
}

// While ShouldKeepAbove is true, the getter reports background app whatever was saved. Setting
// false therefore saves the getter's true, and clearing keep-above lets the false show.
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

// Each toggle flips keep-above, saves it and emits one change signal. Two toggles restore the
// starting state and count 2 signals.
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

// Each case writes damaged contents and expects the defaults and a matching log line. The store
// must still save a file that QSettings reads without error. When a .bad copy exists, it must
// equal the damaged bytes exactly.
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
        // Both the file and any .bad copy from the previous case are removed, so each case starts
        // on its own.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".bad"));
        ASSERT_TRUE(TestEnvironment::writeFile(path, c.contents));
        LogCapture log;
        auto prefs = open();
        EXPECT_TRUE(prefs->isDocked());
        EXPECT_TRUE(prefs->usePercentages());
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logFragment)))
            << log.lines().join(QLatin1Char('\n')).toStdString();

        // A write after loading damaged contents must replace them with a valid file holding the
        // new value.
        prefs->setRedIcon(false);
        QSettings check(path, QSettings::IniFormat);
        EXPECT_EQ(check.status(), QSettings::NoError);
        EXPECT_FALSE(check.value(QStringLiteral("RedIcon")).toBool());
        // The copy is compared only when one is present.
        if (QFile::exists(path + QStringLiteral(".bad"))) {
            EXPECT_EQ(TestEnvironment::readFile(path + QStringLiteral(".bad")), c.contents)
                << "nothing is lost";
        }
    }
}

// Only a regular file of a sane size is read. A FIFO once hung the app
// before its event loop (and `--status`), /dev/zero ended it with bad_alloc
// and a 500 MB file cost seconds and a gigabyte: each is a damaged file now,
// moved aside like a corrupt one, and the app carries on with the defaults.
TEST_F(Preferences, SettingsPathThatIsNoRegularFileIsDamaged)
{
    // Four kinds of settings path that must not be read as a settings file.
    enum class Thing { Fifo, DevZero, Folder, Huge };
    const struct Case
    {
        const char *name;
        Thing thing;
        const char *logFragment;
    } cases[] = {
        {"a FIFO", Thing::Fifo, "is not a regular file"},
        {"a link to /dev/zero", Thing::DevZero, "is not a regular file"},
        {"a folder", Thing::Folder, "is not a regular file"},
        {"a 500 MB file", Thing::Huge, "is larger than"},
    };
    // Creates the given kind of thing at path and reports success. The huge case writes a valid
    // header, then resize extends the file to 500 << 20 = 524,288,000 bytes.
    auto make = [&](Thing thing) {
        const QByteArray native = QFile::encodeName(path);
        switch (thing) {
        case Thing::Fifo:
            return ::mkfifo(native.constData(), 0600) == 0;
        case Thing::DevZero:
            return QFile::link(QStringLiteral("/dev/zero"), path);
        case Thing::Folder:
            return QDir().mkdir(path);
        case Thing::Huge: {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write("[General]\nIsDocked=false\n") > 0
                && file.resize(500 << 20);
        }
        }
        return false;
    };
    // Removes path and its .bad copy, whether each is a folder, a file or a link.
    auto clear = [&] {
        for (const QString &p : QStringList {path, path + QStringLiteral(".bad")}) {
            QDir(p).removeRecursively();
            QFile::remove(p);
        }
    };
    // For each kind, a read-only store logs once and moves nothing. A read-write store logs once,
    // moves the thing aside and writes a fresh regular file. The thing is then recreated under the
    // running store: its next two saves are refused with a single log line, while the value in
    // memory still changes.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // `--status` reads the settings and leaves them alone.
        clear();
        ASSERT_TRUE(make(c.thing));
        {
            LogCapture log;
            MWPreferences readOnly(path, MWPreferences::Access::ReadOnly);
            EXPECT_TRUE(readOnly.isDocked());
            EXPECT_EQ(log.count(QString::fromLatin1(c.logFragment)), 1)
                << qPrintable(log.lines().join(u'\n'));
            EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".bad")));
        }

        // The app keeps it aside and starts afresh with a file of its own.
        LogCapture log;
        auto prefs = open();
        EXPECT_TRUE(prefs->isDocked());
        EXPECT_EQ(log.count(QString::fromLatin1(c.logFragment)), 1) << qPrintable(log.lines().join(u'\n'));
        // The moved link may be checked as a link itself or through the exists test, which follows
        // it.
        EXPECT_TRUE(QFileInfo(path + QStringLiteral(".bad")).isSymLink()
            || QFileInfo::exists(path + QStringLiteral(".bad")));
        prefs->setRedIcon(true);
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_TRUE(saved(QStringLiteral("RedIcon")).toBool());

        // Replaced while the app runs: the change is not saved, nothing hangs.
        prefs->setRedIcon(false);
        clear();
        ASSERT_TRUE(make(c.thing));
        LogCapture later;
        prefs->setRedIcon(true);
        prefs->setShowTimeInMenuBar(true);
        // Two refused saves give one log line, not one per change.
        EXPECT_EQ(later.count(QStringLiteral("the settings are not saved")), 1)
            << qPrintable(later.lines().join(u'\n'));
        EXPECT_TRUE(prefs->redIcon());
        prefs.reset();
        clear();
    }
}

// A text written by hand without quotes may hold a comma, which the INI
// format reads as a list: it is still the text that was meant.
TEST_F(Preferences, UnquotedTextsWithACommaAreRead)
{
    // The INI format reads unquoted 500,300 as a two-item list; the store must turn it back into
    // the original text.
    ASSERT_TRUE(TestEnvironment::writeFile(
        path, "[General]\nUndockedFrame=500,300\nNotificationSoundName=Glass\nRedIcon=true\n"));
    auto prefs = open();
    EXPECT_EQ(prefs->undockedFrame(), QStringLiteral("500,300"));
    EXPECT_EQ(prefs->soundName(), QStringLiteral("Glass"));
    prefs->setRedIcon(false);
    prefs.reset();
    // Saving RedIcon rewrites the file, and the frame must still read back as the same text rather
    // than as a list.
    EXPECT_EQ(open()->undockedFrame(), QStringLiteral("500,300")) << "not overwritten by another change";
}

// A default lives in one place: the shipped defaults resource, or for the
// few the store cannot do without, the built-ins, never both. The resource
// is compiled into the program as the file holds it.
TEST_F(Preferences, EachDefaultIsGivenOnce)
{
    // The compiled dictionary must equal the plist as parsed at test time, and no built-in default
    // key may also appear in it.
    const QVariantMap resource = MWDefaultsResource::dictionary();
    ASSERT_TRUE(resource.contains(QStringLiteral("Notifications")));
    EXPECT_EQ(QVariant(resource),
        PLPropertyList::readFile(
            QStringLiteral(AMPORA_SOURCE_DIR "/Resources/defaults-notifications.plist")));
    for (auto it = MWPreferences::builtInDefaults().constBegin();
         it != MWPreferences::builtInDefaults().constEnd(); ++it)
        EXPECT_FALSE(resource.contains(it.key())) << qPrintable(it.key());
    EXPECT_EQ(open()->defaultSoundName(), QStringLiteral("Submarine"));
}

// Without the resource's entries the built-ins still hold.
TEST_F(Preferences, TheBuiltInsHoldWithoutTheDefaultsResource)
{
    // An empty map passed in place of the resource leaves only the built-ins. showTimeInMenuBar
    // then falls to false and there are no notification sections.
    const MWPreferences prefs(path, MWPreferences::Access::ReadWrite, QVariantMap());
    EXPECT_TRUE(prefs.isDocked());
    EXPECT_TRUE(prefs.usePercentages());
    EXPECT_EQ(prefs.soundName(), QStringLiteral("Submarine"));
    EXPECT_FALSE(prefs.showTimeInMenuBar());
    EXPECT_TRUE(prefs.notifications().isEmpty());
}

// A resource that cannot become code stops the build with one line naming
// the file and the reason; the shipped one compiles.
TEST(DefaultsCompiler, RefusesAResourceItCannotCompile)
{
    // Runs the compiler named by AMPORA_DEFAULTS_COMPILER on four bad inputs. Each must exit with
    // 1, name the input path and the reason on standard error, and leave no output file. The
    // shipped plist must then compile with exit code 0 into a file that defines the dictionary
    // function.
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("defaults-compiler"));
    const struct
    {
        const char *name;
        std::optional<QByteArray> plist;
        const char *reason;
    } cases[] = {
        {"missing", std::nullopt, "no such file"},
        {"not a dictionary",
            QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><true/></array></plist>"),
            "not a dictionary"},
        {"truncated",
            QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ShowInMenuBar</key><tr"),
            "not a property list that can be read"},
        {"a date",
            QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>When</key>"
                       "<date>2020-01-01T00:00:00Z</date></dict></plist>"),
            "/When is a QDateTime"},
    };
    const QString output = folder + QStringLiteral("/out.cpp");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = folder + QStringLiteral("/%1.plist").arg(QLatin1String(c.name));
        // The missing case writes nothing, so its input path does not exist.
        if (c.plist) {
            ASSERT_TRUE(TestEnvironment::writeFile(input, *c.plist));
        }
        QProcess compiler;
        compiler.start(qEnvironmentVariable("AMPORA_DEFAULTS_COMPILER"), {input, output});
        // A 30-second limit stops a hung compiler from blocking the test run.
        ASSERT_TRUE(compiler.waitForFinished(30000));
        EXPECT_EQ(compiler.exitCode(), 1);
        const QString said = QString::fromUtf8(compiler.readAllStandardError());
        EXPECT_TRUE(said.contains(input) && said.contains(QLatin1String(c.reason))) << qPrintable(said);
        EXPECT_FALSE(QFile::exists(output));
    }
    QProcess compiler;
    compiler.start(qEnvironmentVariable("AMPORA_DEFAULTS_COMPILER"),
        {QStringLiteral(AMPORA_SOURCE_DIR "/Resources/defaults-notifications.plist"), output});
    ASSERT_TRUE(compiler.waitForFinished(30000));
    EXPECT_EQ(compiler.exitCode(), 0) << compiler.readAllStandardError().constData();
    EXPECT_TRUE(TestEnvironment::readFile(output).contains("MWDefaultsResource::dictionary()"));
}

// Without the fixture's recorder, turning start-at-login on writes a real desktop entry under the
// test's config home, and turning it off deletes that entry.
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
    // Quoted, then escaped as a string value: each backslash of the quoting
    // is written twice, a backslash of the path four times.
    const QString exec = QString::fromUtf8(
        PLXdgAutostart::entryContents(QStringLiteral("/opt/my apps/$HOME/100%/a\"b/c\\d/`e`")));
    EXPECT_TRUE(exec.contains(
        QStringLiteral("Exec=\"/opt/my apps/\\\\$HOME/100%%/a\\\\\"b/c\\\\\\\\d/\\\\`e\\\\`\"\n")))
        << exec.toStdString();
    // An identifier that would lead out of the autostart folder is refused, and so is an empty
    // one.
    PLXdgAutostart autostart;
    EXPECT_FALSE(autostart.setEnabled(QStringLiteral("../../evil"), true));
    EXPECT_FALSE(autostart.setEnabled(QString(), true));
}

// The entry as a launcher reads it: `gio launch` runs the program at a path
// with every character the Exec line reserves; a path with a line break
// gets no entry and a log line instead of one that launchers refuse.
TEST(XdgAutostart, LaunchersRunTheEntryWhateverThePath)
{
    // Skips when the gio launcher is not installed.
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    const QString home = TestEnvironment::makeFolder(QStringLiteral("autostart-launch"));
    // XDG_CONFIG_HOME is pointed into the test folder so the entry lands there; the old value is
    // restored at the end.
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
    // No "%": GLib looks for the program before it undoes the "%%" that the
    // spec asks for (the unit test above checks that form).
    const QString folder = home + QStringLiteral("/my apps/$HOME \"quoted\" `tick` back\\slash 'single'");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The launched script writes its own $0 into the marker, which proves the program ran from the
    // exact path.
    const QString marker = home + QStringLiteral("/launched");
    const QString program = folder + QStringLiteral("/AmporaHelper");
    ASSERT_TRUE(TestEnvironment::writeFile(
        program, "#!/bin/sh\necho \"$0\" > '" + QFile::encodeName(marker) + "'\n"));
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    ASSERT_TRUE(PLXdgAutostart::writeEntry(QStringLiteral("org.ampora.Test"), program));
    const QString entry = PLXdgAutostart::entryPath(QStringLiteral("org.ampora.Test"));
    QProcess gio;
    gio.start(QStringLiteral("gio"), {QStringLiteral("launch"), entry});
    ASSERT_TRUE(gio.waitForFinished(30000));
    EXPECT_EQ(gio.exitCode(), 0) << gio.readAllStandardError().constData();
    // Polls up to 300 × 10 ms = 3 s for the marker, because gio can return before the program has
    // written it.
    for (int i = 0; i < 300 && !QFileInfo::exists(marker); ++i)
        QThread::msleep(10); // the launched program runs on its own
    EXPECT_EQ(TestEnvironment::readFile(marker), QFile::encodeName(program) + '\n');

    LogCapture log;
    // A path with a line break cannot go on an Exec line. No entry is made, and one log line shows
    // the break escaped.
    EXPECT_FALSE(
        PLXdgAutostart::writeEntry(QStringLiteral("org.ampora.Broken"), folder + QStringLiteral("/a\nb")));
    EXPECT_FALSE(QFileInfo::exists(PLXdgAutostart::entryPath(QStringLiteral("org.ampora.Broken"))));
    EXPECT_EQ(log.count(QStringLiteral("holds a line break")), 1) << qPrintable(log.lines().join(u'\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("/a\\x0ab")));
    qputenv("XDG_CONFIG_HOME", previous);
}

// An entry written by an older install (the helper inside an app bundle) or
// before the tree moved starts this copy's helper after the next launch,
// while login start is on; what the user or the desktop switched off stays.
TEST(XdgAutostart, LaunchPointsAnOlderEntryAtThisHelper)
{
    // Each case sets start-at-login, plants an entry, then calls renewLoginItem. An older entry is
    // rewritten to the current contents only when login start is on. A current entry, one marked
    // Hidden=true, a missing one, and any entry while login start is off are left as they were.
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
        // A fresh settings folder per case, so values saved in earlier cases do not carry over.
        MWPreferences prefs(settings);
        prefs.setStartAtLogin(c.startAtLogin);
        // setStartAtLogin may already have written an entry; removing it lets the case plant
        // exactly its before state.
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

// Texts that look like numbers or booleans must come back as strings, and numbers must come back
// as non-strings. The loop therefore compares only whether each value is a QString, and its text.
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
    // Battery's level-amount was never set here, yet it reads back as a 64-bit integer.
    EXPECT_EQ(
        section(*reopened, "Battery").value(QStringLiteral("level-amount")).typeId(), QMetaType::LongLong)
        << "numbers written by hand still read as numbers";
}

// "Notifications" holding a plain value where its group of sections belongs
// is ignored with a log line: the defaults apply, nothing goes silent.
TEST_F(Preferences, APlainNotificationsValueLeavesTheDefaults)
{
    // A scalar where the group of sections belongs is logged once, and the default sections stay
    // in place.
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
    // No store exists until one is published; the lookup does not create one.
    EXPECT_EQ(MWPreferences::sharedPreferences(), nullptr) << "nothing is made on first use";
    {
        MWPreferences owned(MWPreferences::defaultSettingsPath());
        // While in scope, the publication makes sharedPreferences return the owner's store. After
        // it is destroyed, the lookup returns null again.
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
        // Entries are keyed by battery name. The second write for BAT0 replaces the first, so the
        // file holds 12610000.
        prefs->setBatteryFullVoltage(QStringLiteral("BAT0"), 12600000);
        prefs->setBatteryFullVoltage(QStringLiteral("BAT1"), 8400000);
        prefs->setBatteryFullVoltage(QStringLiteral("BAT0"), 12610000);
    }
    EXPECT_EQ(saved(QStringLiteral("BatteryFullVoltages/BAT0")).toLongLong(), 12610000);
    {
        QSettings settings(path, QSettings::IniFormat);
        // A non-numeric entry is planted to show it is dropped on read.
        settings.setValue(QStringLiteral("BatteryFullVoltages/BAT2"), QStringLiteral("high"));
    }
    MWPreferences readOnly(path, MWPreferences::Access::ReadOnly);
    const QHash<QString, qint64> expected {
        {QStringLiteral("BAT0"), 12610000}, {QStringLiteral("BAT1"), 8400000}};
    EXPECT_EQ(readOnly.batteryFullVoltages(), expected);
    // The read-only store writes nothing, so a fresh read-write store still sees BAT0 at 12610000.
    readOnly.setBatteryFullVoltage(QStringLiteral("BAT0"), 13000000);
    EXPECT_EQ(open()->batteryFullVoltages(), expected);
}
