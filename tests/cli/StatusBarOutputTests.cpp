// `ampora --status --waybar [--follow]` as a status bar runs it: a separate
// process on a fake power_supply folder, its lines read from a pipe.
#include "FakePowerSupply.h"
#include "PLPowerSourcesFollower.h"
#include "PollUntil.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString appPath()
{
    return qEnvironmentVariable("AMPORA_APP");
}

QProcessEnvironment environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

void writeSettings(const QByteArray &contents)
{
    ASSERT_TRUE(TestEnvironment::writeFile(
        TestEnvironment::configHome() + QStringLiteral("/Ampora/Ampora.conf"), contents));
}

QJsonObject parsedLine(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line.constData();
    return document.object();
}

QJsonObject waybarOnce()
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(appPath(), {QStringLiteral("--status"), QStringLiteral("--waybar")});
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    const QByteArray out = process.readAllStandardOutput();
    EXPECT_TRUE(out.endsWith('\n'));
    EXPECT_EQ(out.count('\n'), 1) << "one line: " << out.constData();
    return parsedLine(out.trimmed());
}

// A running `--follow` and the lines it printed so far.
class Follower
{
public:
    explicit Follower(const QProcessEnvironment &env = environment())
    {
        m_process.setProcessEnvironment(env);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
            [this] { m_output += m_process.readAllStandardOutput(); });
        m_process.start(appPath(), {QStringLiteral("--status"), QStringLiteral("--follow")});
    }
    ~Follower()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QList<QByteArray> lines() const
    {
        QList<QByteArray> lines = m_output.split('\n');
        lines.removeLast(); // what follows the last newline: nothing, or half a line
        return lines;
    }
    QString classOfLine(qsizetype index) const
    {
        const QList<QByteArray> all = lines();
        return index < all.size() ? parsedLine(all.at(index)).value(QStringLiteral("class")).toString()
                                  : QString();
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace

// Class, text and percentage for the states a bar styles, with the user's
// own battery-level amount as the "low" threshold.
TEST(StatusBarOutput, WaybarLineFollowsStateAndTheUsersThreshold)
{
    struct Case
    {
        const char *name;
        QString status;
        int capacity;
        bool adapterOnline;
        QByteArray settings;
        QString className;
    } cases[] = {
        {"discharging", QStringLiteral("Discharging"), 57, false, {}, QStringLiteral("discharging")},
        {"low at the default 20 %", QStringLiteral("Discharging"), 20, false, {}, QStringLiteral("low")},
        {"not low under a threshold of 10 %", QStringLiteral("Discharging"), 15, false,
            "[Notifications]\nBattery\\level-amount=10\n", QStringLiteral("discharging")},
        {"low under a threshold of 30 %", QStringLiteral("Discharging"), 30, false,
            "[Notifications]\nBattery\\level-amount=30\n", QStringLiteral("low")},
        {"a threshold that is no number", QStringLiteral("Discharging"), 19, false,
            "[Notifications]\nBattery\\level-amount=lots\n", QStringLiteral("low")},
        {"critical", QStringLiteral("Discharging"), 5, false, {}, QStringLiteral("critical")},
        {"charging while low", QStringLiteral("Charging"), 4, true, {}, QStringLiteral("charging")},
        {"full", QStringLiteral("Full"), 100, true, {}, QStringLiteral("full")},
        {"held at a charge limit", QStringLiteral("Not charging"), 80, true, {}, QStringLiteral("full")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakePowerSupply fake;
        fake.addLaptop(c.adapterOnline);
        fake.setStatus(c.status);
        fake.setCapacity(c.capacity);
        writeSettings("[General]\nShowInMenuBar=true\nUsePercentages=true\n" + c.settings);
        const QJsonObject line = waybarOnce();
        EXPECT_EQ(line.keys(),
            QStringList({QStringLiteral("alt"), QStringLiteral("class"), QStringLiteral("percentage"),
                QStringLiteral("text"), QStringLiteral("tooltip")}));
        EXPECT_EQ(line.value(QStringLiteral("class")).toString(), c.className);
        EXPECT_EQ(line.value(QStringLiteral("alt")).toString(), c.className);
        EXPECT_EQ(line.value(QStringLiteral("percentage")).toInt(-1), c.capacity);
        EXPECT_EQ(line.value(QStringLiteral("text")).toString(), QStringLiteral("%1%").arg(c.capacity));
        EXPECT_TRUE(line.value(QStringLiteral("tooltip"))
                        .toString()
                        .startsWith(QStringLiteral("%1%").arg(c.capacity)));
    }

    // No battery: nothing to show, and no made-up percentage.
    FakePowerSupply fake;
    fake.addSupply(QStringLiteral("AC"), FakePowerSupply::adapter(true));
    const QJsonObject line = waybarOnce();
    EXPECT_EQ(line.value(QStringLiteral("class")).toString(), QStringLiteral("unknown"));
    EXPECT_EQ(line.value(QStringLiteral("text")).toString(), QString());
    EXPECT_TRUE(line.value(QStringLiteral("percentage")).isNull());
    EXPECT_EQ(line.value(QStringLiteral("tooltip")).toString(), QStringLiteral("No battery"));
}

// A line at the start, one per change a bar shows, none for figures it
// does not show; a quit signal ends it with status 0, and it loads no GUI,
// bus or udev library while it runs.
TEST(StatusBarOutput, FollowPrintsOneLinePerShownChangeAndEndsOnSigterm)
{
    FakePowerSupply fake;
    fake.addLaptop();
    writeSettings("[General]\nShowInMenuBar=true\nUsePercentages=true\n");
    const QString loaderLog = TestEnvironment::makeFolder(QStringLiteral("ld")) + QStringLiteral("/log");
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), loaderLog);
    Follower follower(env);
    ASSERT_TRUE(pollUntil([&] { return follower.lines().size() == 1; }, 30000));
    EXPECT_EQ(follower.classOfLine(0), QStringLiteral("discharging"));

    QElapsedTimer sincePlug;
    sincePlug.start();
    fake.setStatus(QStringLiteral("Charging"));
    ASSERT_TRUE(pollUntil([&] { return follower.lines().size() >= 2; }, 2000))
        << "no line within 2 s of the change";
    EXPECT_EQ(follower.classOfLine(1), QStringLiteral("charging"));

    // Figures that no bar shows change, then one that it shows: the next
    // line is that one, so nothing came in between.
    fake.setAttribute(QStringLiteral("BAT0"), QStringLiteral("temp"), QStringLiteral("355"));
    fake.setAttribute(QStringLiteral("BAT0"), QStringLiteral("voltage_now"), QStringLiteral("11900000"));
    fake.setAttribute(QStringLiteral("BAT0"), QStringLiteral("cycle_count"), QStringLiteral("313"));
    ASSERT_TRUE(pollUntil([&] { return follower.process().state() == QProcess::Running; }));
    fake.setStatus(QStringLiteral("Discharging"));
    fake.setCapacity(12);
    ASSERT_TRUE(pollUntil([&] { return follower.lines().size() >= 3; }, 5000));
    EXPECT_EQ(follower.classOfLine(2), QStringLiteral("low"));
    EXPECT_EQ(
        parsedLine(follower.lines().at(2)).value(QStringLiteral("text")).toString(), QStringLiteral("12%"));

    follower.process().terminate();
    EXPECT_TRUE(follower.process().waitForFinished(1000)) << "still running 1 s after SIGTERM";
    EXPECT_EQ(follower.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(follower.process().exitCode(), 0);
    EXPECT_EQ(follower.lines().size(), 3) << follower.lines().join('\n').constData();

    QString loaded;
    for (const QFileInfo &file : QDir(QFileInfo(loaderLog).path()).entryInfoList(QDir::Files))
        loaded += QString::fromUtf8(TestEnvironment::readFile(file.filePath()));
    ASSERT_FALSE(loaded.isEmpty()) << "the loader kept no log";
    for (const char *library :
        {"libQt6Gui", "libQt6Widgets", "libxcb", "libX11", "libGL", "libQt6DBus", "libdbus-1", "libudev"})
        EXPECT_FALSE(loaded.contains(QLatin1String(library))) << library;
}

// A bar that goes away closes the pipe: the follower notices at once, not
// at its next line, and ends with status 0 rather than by SIGPIPE.
TEST(StatusBarOutput, FollowEndsWhenTheReaderClosesThePipe)
{
    FakePowerSupply fake;
    fake.addLaptop();
    QProcess shell;
    shell.setProcessEnvironment(environment());
    // The reader takes the first line and leaves; bash reports the
    // follower's own exit status.
    shell.start(QStringLiteral("bash"),
        {QStringLiteral("-c"), QStringLiteral("\"$0\" --status --follow | head -n 1; exit ${PIPESTATUS[0]}"),
            appPath()});
    ASSERT_TRUE(shell.waitForFinished(30000)) << "the follower kept running after its reader left";
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().constData();
    EXPECT_EQ(parsedLine(shell.readAllStandardOutput().trimmed()).value(QStringLiteral("class")).toString(),
        QStringLiteral("discharging"));
}

// On the real sysfs the follower wakes for the kernel's power supply events
// and for nothing else the kernel announces.
TEST(StatusBarOutput, KernelEventsOfPowerSuppliesAlone)
{
    // The fields as the kernel sends them: NUL-separated, none at the end.
    auto message = [](const QByteArrayList &fields) { return fields.join('\0'); };
    const struct
    {
        QByteArray message;
        bool relevant;
    } cases[] = {
        {message({"change@/devices/LNXSYSTM:00/PNP0C0A:00/power_supply/BAT0", "ACTION=change",
             "DEVPATH=/devices/LNXSYSTM:00/PNP0C0A:00/power_supply/BAT0", "SUBSYSTEM=power_supply",
             "POWER_SUPPLY_NAME=BAT0", "SEQNUM=4711"}),
            true},
        {message({"change@/x", "SUBSYSTEM=power_supply"}), true},
        {message({"change@/devices/virtual/net/lo", "ACTION=change", "SUBSYSTEM=net",
             "NOTE=SUBSYSTEM=power_supply"}),
            false},
        {message({"add@/x", "SUBSYSTEM=power_supply_extra"}), false},
        {message({"add@/x", "SUBSYSTEM=power_suppl"}), false},
        {QByteArray(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PLPowerSourcesFollower::isPowerSupplyEvent(c.message.constData(), size_t(c.message.size())),
            c.relevant)
            << c.message.constData();
}

// On a computer's own sysfs (here: one without a battery) it starts, says
// so, and still ends at once on SIGTERM.
TEST(StatusBarOutput, FollowOnTheRealSysfsEndsOnSigterm)
{
    QProcessEnvironment env = environment();
    env.remove(QStringLiteral("AMPORA_POWER_SUPPLY_DIR"));
    Follower follower(env);
    ASSERT_TRUE(pollUntil([&] { return follower.lines().size() == 1; }, 30000));
    follower.process().terminate();
    EXPECT_TRUE(follower.process().waitForFinished(1000));
    EXPECT_EQ(follower.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(follower.process().exitCode(), 0);
}
