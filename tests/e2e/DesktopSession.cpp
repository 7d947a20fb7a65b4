#include "DesktopSession.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace {
const QString standInPath = QStringLiteral(AMPORA_TESTS_DIR "/e2e/StatusNotifierWatcherStandIn.py");

// Reads one line from a process within the deadline, processing events.
QByteArray readLine(QIODevice &device, QProcess &process, int timeoutMs)
{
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

QDBusMessage callAndWait(const QDBusConnection &bus, const QDBusMessage &call, int timeoutMs)
{
    QDBusPendingCall pending = bus.asyncCall(call, timeoutMs);
    QDeadlineTimer deadline(timeoutMs + 1000);
    while (!pending.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pending.reply();
}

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

PrivateDisplay::PrivateDisplay(const QSize &size)
{
    m_server.start(QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), QStringLiteral("-nolisten"),
            QStringLiteral("tcp")});
    if (!m_server.waitForStarted(10000))
        return;
    m_server.setReadChannel(QProcess::StandardOutput);
    const QByteArray number = readLine(m_server, m_server, 20000);
    if (!number.isEmpty())
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
}

PrivateDisplay::~PrivateDisplay()
{
    stop(m_server);
}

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

SessionProcess::SessionProcess(
    const QString &program, const QStringList &arguments, const QStringList &environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : environment) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(program, arguments);
    m_process.waitForStarted(10000);
}

SessionProcess::~SessionProcess()
{
    kill();
}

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
