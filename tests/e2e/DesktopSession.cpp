/*
 * Helpers for desktop end-to-end tests: a private Xvfb display, child processes for the session,
 * D-Bus call helpers, screen comparison, and front ends to a Python script that reads the
 * accessibility tree. PrivateDisplay and SessionProcess register themselves with FailureRecord
 * while alive. The first registration installs a gtest listener which, on each of a test's first
 * three failures, saves a screenshot of every live display and the standard error of every live
 * process next to the working directory, named after the running test. AccessibleTree runs the
 * script once per query and parses one JSON object per output line; MenuWatcher keeps one script
 * running in watch mode and asks it for the open menu over its standard input.
 */
#include "DesktopSession.h"

#include "PollUntil.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>

namespace {
// Python scripts kept beside the tests; AMPORA_TESTS_DIR is fixed at build time.
const QString standInPath = QStringLiteral(AMPORA_TESTS_DIR "/e2e/StatusNotifierWatcherStandIn.py");
const QString accessibleTreePath = QStringLiteral(AMPORA_TESTS_DIR "/e2e/AccessibleTree.py");

// Reads one line from a process within the deadline, processing events.
QByteArray readLine(QIODevice &device, QProcess &process, int timeoutMs)
{
    // Returns the trimmed line, or an empty array when the process ends or the deadline passes
    // first, so callers treat empty as failure.
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (device.canReadLine())
            return device.readLine().trimmed();
        if (process.state() == QProcess::NotRunning)
            return {};
        process.waitForReadyRead(100);
    }
    return {};
}

// SIGTERM first with 5 s to exit, then SIGKILL with another 5 s, so a child that ignores SIGTERM
// still goes.
void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
} // namespace

// The reply arrives through the event loop, which is pumped here in 20 ms slices.
QDBusMessage callAndWait(const QDBusConnection &bus, const QDBusMessage &call, int timeoutMs)
{
    QDBusPendingCall pending = bus.asyncCall(call, timeoutMs);
    // The deadline is one second past the call's own timeout, so normally the call ends by its
    // D-Bus timeout with an error reply before this loop gives up.
    QDeadlineTimer deadline(timeoutMs + 1000);
    while (!pending.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pending.reply();
}

// Returns an invalid QVariant on any error; the property value is unwrapped from the QDBusVariant
// the Get reply carries.
QVariant getProperty(const QDBusConnection &bus, const QString &service, const QString &path,
    const QString &interface, const QString &name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = callAndWait(bus, get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

namespace {
// Displays and processes alive right now; FailureRecord::save walks these lists, so every object
// must remove itself before it is destroyed.
struct LiveParts
{
    QList<const PrivateDisplay *> displays;
    QList<SessionProcess *> processes;
};

LiveParts &liveParts()
{
    // A function-local static, built on first use, so it exists before any PrivateDisplay or
    // SessionProcess registers.
    static LiveParts parts;
    return parts;
}

// The running test's name, fit for a file name. Kept by the listener: gtest
// holds its lock while it reports a result, so the listener cannot ask.
QString &currentTestName()
{
    static QString name = QStringLiteral("outside-a-test");
    return name;
}

// Every character outside letters, digits, dot, underscore and hyphen becomes a hyphen: suite
// "Menu", test "Opens item" gives "Menu.Opens-item".
void setCurrentTestName(const ::testing::TestInfo &test)
{
    QString name
        = QString::fromUtf8(test.test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test.name());
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("-"));
    currentTestName() = name;
}

// Saves evidence on a test's failures. The counter restarts at each test start, so every test gets
// its own first three saves.
class FailureListener : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &test) override
    {
        m_failures = 0;
        setCurrentTestName(test);
    }
    void OnTestPartResult(const ::testing::TestPartResult &result) override
    {
        // m_saving keeps a failure reported while a save is running from starting a second, nested
        // save.
        if (!result.failed() || m_saving)
            return;
        // Only the first few: a loop of failing expectations must not
        // fill the disk.
        if (++m_failures > 3)
            return;
        m_saving = true;
        // The failure number goes into the file names, so the first three failures of a test do
        // not overwrite one another.
        const QStringList files = FailureRecord::save(QStringLiteral("failure%1").arg(m_failures));
        for (const QString &file : files)
            std::cout << "[ SAVED    ] " << file.toStdString() << std::endl;
        m_saving = false;
    }

private:
    int m_failures = 0;
    bool m_saving = false;
};

// Runs on every add(), but the listener is appended only once; gtest owns and deletes appended
// listeners.
void installFailureListener()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Installed while a test runs: it missed that test's start.
    if (const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info())
        setCurrentTestName(*test);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailureListener);
}
} // namespace

// The display registers only after its display number is known; the process at construction.
void FailureRecord::add(const PrivateDisplay *display)
{
    installFailureListener();
    liveParts().displays << display;
}

void FailureRecord::remove(const PrivateDisplay *display)
{
    liveParts().displays.removeAll(display);
}

void FailureRecord::add(SessionProcess *process)
{
    installFailureListener();
    liveParts().processes << process;
}

void FailureRecord::remove(SessionProcess *process)
{
    liveParts().processes.removeAll(process);
}

// Writes into the current directory with a base name of test name plus the given tag. One display
// gives "<base>.png"; with two they get "-screen0.png" and "-screen1.png". Empty screenshots and
// empty logs are skipped, and only files actually written are returned.
QStringList FailureRecord::save(const QString &what)
{
    QStringList written;
    const QString base = QDir::current().filePath(currentTestName() + QLatin1Char('-') + what);
    const LiveParts &parts = liveParts();
    for (qsizetype i = 0; i < parts.displays.size(); ++i) {
        const QByteArray png = parts.displays[i]->screenshot();
        const QString path = base
            + (parts.displays.size() > 1 ? QStringLiteral("-screen%1.png").arg(i) : QStringLiteral(".png"));
        if (!png.isEmpty() && TestEnvironment::writeFile(path, png))
            written << path;
    }
    for (SessionProcess *process : parts.processes) {
        const QByteArray log = process->errorsSoFar();
        if (log.isEmpty())
            continue;
        QString path = base + QLatin1Char('-') + process->name() + QStringLiteral(".log");
        // Two processes of the same name would share a log file, so a number is added: the second
        // python3 gives "<base>-python32.log".
        for (int n = 2; written.contains(path); ++n)
            path = base + QLatin1Char('-') + process->name() + QString::number(n) + QStringLiteral(".log");
        if (TestEnvironment::writeFile(path, log))
            written << path;
    }
    return written;
}

// Xvfb picks a free display number itself and, given -displayfd 1, writes it to standard output.
PrivateDisplay::PrivateDisplay(const QSize &size)
{
    m_server.start(QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), QStringLiteral("-nolisten"),
            QStringLiteral("tcp")});
    // On a failed start or no number m_display stays empty and the display never registers with
    // FailureRecord.
    if (!m_server.waitForStarted(10000))
        return;
    m_server.setReadChannel(QProcess::StandardOutput);
    const QByteArray number = readLine(m_server, m_server, 20000);
    if (!number.isEmpty()) {
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
        FailureRecord::add(this);
    }
}

PrivateDisplay::~PrivateDisplay()
{
    // Unregistered before the server stops, so a save during teardown never screenshots a dead
    // display.
    FailureRecord::remove(this);
    stop(m_server);
}

// Grabs the root window as PNG bytes with ImageMagick's import; an empty array means the grab
// failed or took over 20 s.
QByteArray PrivateDisplay::screenshot() const
{
    QProcess import;
    import.start(QStringLiteral("import"),
        {QStringLiteral("-display"), m_display, QStringLiteral("-window"), QStringLiteral("root"),
            QStringLiteral("png:-")});
    if (!import.waitForFinished(20000))
        return {};
    return import.readAllStandardOutput();
}

// Each environment entry is "KEY=value" split at the first '=', overriding the inherited
// environment.
SessionProcess::SessionProcess(
    const QString &program, const QStringList &arguments, const QStringList &environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : environment) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    m_process.setProcessEnvironment(env);
    // Separate channels keep standard error apart for errorsSoFar() and standard output for
    // waitForOutput().
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(program, arguments);
    m_process.waitForStarted(10000);
    // The file name of the program, e.g. "python3", names its log files in FailureRecord::save.
    m_name = QFileInfo(program).fileName();
    FailureRecord::add(this);
}

SessionProcess::~SessionProcess()
{
    FailureRecord::remove(this);
    kill();
}

// Returns everything on standard error so far without consuming it; the read channel is switched
// to stderr only for the peek and then restored.
QByteArray SessionProcess::errorsSoFar()
{
    // Whatever the pipe holds is read into the buffer first; peeking leaves
    // the buffer to the test.
    if (m_process.state() != QProcess::NotRunning)
        m_process.waitForReadyRead(0);
    const QProcess::ProcessChannel channel = m_process.readChannel();
    m_process.setReadChannel(QProcess::StandardError);
    const QByteArray errors = m_process.peek(m_process.bytesAvailable());
    m_process.setReadChannel(channel);
    return errors;
}

// m_output keeps growing across calls, so a marker printed before this call still matches. False
// once the process has ended without it or the deadline passes.
bool SessionProcess::waitForOutput(const QString &marker, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        m_output += m_process.readAllStandardOutput();
        if (m_output.contains(marker.toUtf8()))
            return true;
        if (m_process.state() == QProcess::NotRunning)
            return false;
        m_process.waitForReadyRead(100);
    }
    return false;
}

// A process that already ended counts as finished without waiting.
bool SessionProcess::waitForFinished(int timeoutMs)
{
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
}

void SessionProcess::kill()
{
    stop(m_process);
}

bool watcherStandInAvailable()
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QStringLiteral("import dbus, dbus.mainloop.glib, gi.repository.GLib")});
    return probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit
        && probe.exitCode() == 0;
}

std::unique_ptr<SessionProcess> startWatcherNamed(const PrivateBus &bus, const QString &processName)
{
    // A link's own name becomes the process's command name.
    const QString link
        = TestEnvironment::makeFolder(QStringLiteral("watcher")) + QLatin1Char('/') + processName;
    if (!QFile::link(QStringLiteral("/usr/bin/python3"), link))
        return nullptr;
    auto watcher = std::make_unique<SessionProcess>(link, QStringList {standInPath},
        QStringList {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + bus.address()});
    if (!watcher->waitForOutput(QStringLiteral("READY")))
        return nullptr;
    return watcher;
}

// Extra arguments come before --labels, which is added only when the watcher is to show labels.
std::unique_ptr<SessionProcess> startWatcher(
    const PrivateBus &bus, bool showsLabels, const QStringList &moreArguments)
{
    QStringList arguments {standInPath};
    arguments << moreArguments;
    if (showsLabels)
        arguments << QStringLiteral("--labels");
    auto watcher = std::make_unique<SessionProcess>(QStringLiteral("/usr/bin/python3"), arguments,
        QStringList {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + bus.address()});
    if (!watcher->waitForOutput(QStringLiteral("READY")))
        return nullptr;
    return watcher;
}

// A window manager that follows the EWMH conventions sets _NET_WORKAREA on the root window; xprop
// prints " = " only when the property exists.
bool windowManagerManages(const QString &display)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
        {QStringLiteral("-display"), display, QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    xprop.waitForFinished(10000);
    return xprop.readAllStandardOutput().contains(" = ");
}

// Returns the tool's trimmed standard output; standard error and the exit code are ignored.
QString xdotoolOn(const QString &display, const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// xdotool search prints one window id per matching visible window, so any output means the process
// has a mapped window.
bool hasMappedWindow(const QString &display, qint64 pid)
{
    return !xdotoolOn(display,
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(pid)})
                .isEmpty();
}

// The smallest rectangle holding every pixel that differs inside area and both images; a null rect
// when none do. Differences at (3,4) and (10,2) give the rectangle from (3,2) to (10,4), 8 by 3.
QRect differenceIn(const QImage &a, const QImage &b, const QRect &area)
{
    QRect changed;
    const QRect inside = area & a.rect() & b.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

// Polls screenshots until area has not changed for quietMs; each change restarts the quiet timer.
// Returns the last shot, or a null image on timeout.
QImage waitForStill(const PrivateDisplay &display, const QRect &area, int quietMs, int timeoutMs)
{
    QImage last;
    QImage shot;
    QElapsedTimer unchanged;
    const bool still = pollUntil(
        [&] {
            shot = QImage::fromData(display.screenshot(), "PNG");
            if (shot.isNull())
                return false;
            // The first good shot only sets the reference, so at least two screenshots are always
            // compared.
            if (last.isNull() || !differenceIn(last, shot, area).isNull()) {
                last = shot;
                unchanged.start();
                return false;
            }
            return unchanged.elapsed() >= quietMs;
        },
        timeoutMs);
    return still ? shot : QImage();
}

namespace {
// Missing keys become empty strings and zeros; value is set only when the JSON has one.
AccessibleObject accessibleFromJson(const QJsonObject &json)
{
    AccessibleObject object;
    object.name = json.value(QStringLiteral("name")).toString();
    object.description = json.value(QStringLiteral("description")).toString();
    object.role = json.value(QStringLiteral("role")).toString();
    for (const QJsonValue &state : json.value(QStringLiteral("states")).toArray())
        object.states << state.toString();
    object.rect = QRect(json.value(QStringLiteral("x")).toInt(), json.value(QStringLiteral("y")).toInt(),
        json.value(QStringLiteral("width")).toInt(), json.value(QStringLiteral("height")).toInt());
    if (json.contains(QStringLiteral("value")))
        object.value = json.value(QStringLiteral("value")).toDouble();
    return object;
}
} // namespace

AccessibleTree::AccessibleTree(const QStringList &environment)
    : m_environment(environment)
{ }

// The exit code is -1 when the script crashed or had to be killed after 30 s. Standard output and
// standard error are joined in that order, so error text shows in failure messages.
QString AccessibleTree::run(const QStringList &arguments, int *exitCode) const
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : m_environment) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("/usr/bin/python3"), QStringList {accessibleTreePath} << arguments);
    if (!tool.waitForFinished(30000)) {
        tool.kill();
        tool.waitForFinished(5000);
    }
    *exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return QString::fromUtf8(tool.readAllStandardOutput()) + QString::fromUtf8(tool.readAllStandardError());
}

// An empty name or role is left out of the filter. A nonzero exit gives an empty list, and lines
// that are not JSON objects are skipped.
QList<AccessibleObject> AccessibleTree::objects(const QString &name, const QString &role) const
{
    QStringList arguments {QStringLiteral("find")};
    if (!name.isEmpty())
        arguments << QStringLiteral("--name") << name;
    if (!role.isEmpty())
        arguments << QStringLiteral("--role") << role;
    int exitCode = 0;
    const QString output = run(arguments, &exitCode);
    QList<AccessibleObject> found;
    if (exitCode != 0)
        return found;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QJsonObject json = QJsonDocument::fromJson(line.toUtf8()).object();
        if (!json.isEmpty())
            found << accessibleFromJson(json);
    }
    return found;
}

// Only objects with a non-empty rectangle count, since one without size is not yet on screen; of
// several matches the last one listed is kept.
std::optional<AccessibleObject> AccessibleTree::waitFor(
    const QString &name, const QString &role, int timeoutMs) const
{
    std::optional<AccessibleObject> object;
    pollUntil(
        [&] {
            for (const AccessibleObject &candidate : objects(name, role))
                if (!candidate.rect.isEmpty())
                    object = candidate;
            return object.has_value();
        },
        timeoutMs);
    return object;
}

namespace {
// The name is always passed, even when empty; the role only when given.
QStringList selector(const QString &name, const QString &role)
{
    QStringList arguments {QStringLiteral("--name"), name};
    if (!role.isEmpty())
        arguments << QStringLiteral("--role") << role;
    return arguments;
}
} // namespace

::testing::AssertionResult AccessibleTree::press(
    const QString &name, const QString &role, int timeoutMs) const
{
    // On failure the message includes the whole tree as the script prints it, to show what was
    // there instead.
    if (!waitFor(name, role, timeoutMs))
        return ::testing::AssertionFailure()
            << "nothing named \"" << name.toStdString() << "\" shows; shown:\n"
            << dump().toStdString();
    int exitCode = 0;
    const QString output = run(QStringList {QStringLiteral("press")} << selector(name, role), &exitCode);
    if (exitCode != 0)
        return ::testing::AssertionFailure()
            << "pressing \"" << name.toStdString() << "\" failed: " << output.toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult AccessibleTree::focus(
    const QString &name, const QString &role, int timeoutMs) const
{
    if (!waitFor(name, role, timeoutMs))
        return ::testing::AssertionFailure()
            << "nothing named \"" << name.toStdString() << "\" shows; shown:\n"
            << dump().toStdString();
    int exitCode = 0;
    QString output;
    // The focus moves once the window is active, which the window manager
    // may still be finishing.
    const bool focused = pollUntil(
        [&] {
            output = run(QStringList {QStringLiteral("focus")} << selector(name, role), &exitCode);
            if (exitCode != 0)
                return false;
            for (const AccessibleObject &object : objects(name, role))
                if (object.has(QStringLiteral("focused")))
                    return true;
            return false;
        },
        timeoutMs);
    if (!focused)
        return ::testing::AssertionFailure()
            << "\"" << name.toStdString() << "\" never took the focus: " << output.toStdString();
    return ::testing::AssertionSuccess();
}

// The exit code is ignored: whatever the script printed is the dump.
QString AccessibleTree::dump() const
{
    int exitCode = 0;
    return run({QStringLiteral("dump")}, &exitCode);
}

namespace {
// The session's display for the services its bus starts (the
// accessibility bus among them), as a login session tells its bus: not the
// display the test program itself may have been started on.
void setActivationDisplay(const QStringList &environment)
{
    QString address;
    QString display;
    for (const QString &entry : environment) {
        if (entry.startsWith(QLatin1String("DBUS_SESSION_BUS_ADDRESS=")))
            address = entry.section(QLatin1Char('='), 1);
        else if (entry.startsWith(QLatin1String("DISPLAY=")))
            display = entry.section(QLatin1Char('='), 1);
    }
    if (address.isEmpty() || display.isEmpty())
        return;
    // The connection name includes the address, so each bus gets its own named connection; the
    // block ends before disconnecting so no handle outlives it.
    const QString name = QStringLiteral("activation-environment@") + address;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        QDBusMessage update = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("UpdateActivationEnvironment"));
        // The map must be registered to be sent as a D-Bus string-to-string dictionary.
        qDBusRegisterMetaType<QMap<QString, QString>>();
        update << QVariant::fromValue(QMap<QString, QString> {{QStringLiteral("DISPLAY"), display}});
        const QDBusMessage reply = callAndWait(bus, update);
        if (reply.type() != QDBusMessage::ReplyMessage)
            std::cout << "The bus kept its activation environment: " << reply.errorMessage().toStdString()
                      << std::endl;
    }
    QDBusConnection::disconnectFromBus(name);
}
} // namespace

// The activation display is set before the watcher starts, so an accessibility bus it causes to
// start gets the session's display.
MenuWatcher::MenuWatcher(const QStringList &environment)
{
    setActivationDisplay(environment);
    m_process = std::make_unique<SessionProcess>(QStringLiteral("/usr/bin/python3"),
        QStringList {accessibleTreePath, QStringLiteral("watch")}, environment);
    // Without READY within 60 s the process is dropped and isRunning() is false from then on.
    if (!m_process->waitForOutput(QStringLiteral("READY"), 60000))
        m_process.reset();
}

MenuWatcher::~MenuWatcher() = default;

bool MenuWatcher::isRunning() const
{
    return m_process && m_process->process().state() == QProcess::Running;
}

// Sends "menu" on the watcher's standard input and reads one JSON line back with an "items" array;
// no answer within 30 s gives an empty list.
QList<AccessibleObject> MenuWatcher::shownItems()
{
    QList<AccessibleObject> items;
    if (!isRunning())
        return items;
    QProcess &watcher = m_process->process();
    watcher.write("menu\n");
    QDeadlineTimer deadline(30000);
    while (!watcher.canReadLine() && !deadline.hasExpired() && watcher.state() == QProcess::Running)
        watcher.waitForReadyRead(100);
    const QJsonObject reply = QJsonDocument::fromJson(watcher.readLine()).object();
    for (const QJsonValue &item : reply.value(QStringLiteral("items")).toArray())
        items << accessibleFromJson(item.toObject());
    return items;
}

// Waits until the watcher lists items and the screen differs from before inside their combined
// rectangle, then until that area is still for 200 ms. Returns the items of the last poll, or an
// empty list if the menu never appeared.
QList<AccessibleObject> MenuWatcher::waitForMenu(
    const PrivateDisplay &display, const QImage &before, int timeoutMs)
{
    QList<AccessibleObject> items;
    QRect area;
    const bool shown = pollUntil(
        [&] {
            items = shownItems();
            // Reset on each poll so the rectangle covers only the latest items.
            area = {};
            for (const AccessibleObject &item : std::as_const(items))
                area |= item.rect;
            return !area.isEmpty()
                && !differenceIn(before, QImage::fromData(display.screenshot(), "PNG"), area).isNull();
        },
        timeoutMs);
    if (!shown)
        return {};
    // Drawn in full: the menu holds still.
    waitForStill(display, area, 200, timeoutMs);
    return items;
}

::testing::AssertionResult MenuWatcher::findItem(const QString &name, AccessibleObject *item)
{
    // Every listed name goes into the failure message, including items skipped for having no size.
    QStringList names;
    for (const AccessibleObject &candidate : shownItems()) {
        names << QLatin1Char('"') + candidate.name + QLatin1Char('"');
        if (candidate.name != name || candidate.rect.isEmpty())
            continue;
        // An item counts as usable when it reports either the enabled or the sensitive state.
        if (!candidate.has(QStringLiteral("enabled")) && !candidate.has(QStringLiteral("sensitive")))
            return ::testing::AssertionFailure()
                << "the menu item \"" << name.toStdString() << "\" is disabled";
        *item = candidate;
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
        << "the menu has no item \"" << name.toStdString()
        << "\"; its items: " << names.join(QStringLiteral(", ")).toStdString();
}
