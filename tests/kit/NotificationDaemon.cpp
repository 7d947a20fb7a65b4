/*
 * Sets up a private notification environment for tests: a dbus-daemon with its own config,
 * optionally an Xvfb display, and a dunst notification server on that bus and display. Each is a
 * child process, and the destructor stops them in reverse order after dropping the named bus
 * connection. Startup runs in sequence, bus first; a bus or display that fails to start records
 * m_error and blocks the later steps. environment hands the bus address and display to every child
 * and to dunstctl, and history reads dunst's stored notifications straight over the bus.
 * restartDunst relies on a display started earlier.
 */
#include "NotificationDaemon.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUuid>

#include "PollUntil.h"

namespace {
// Bounds every wait on a child: reading its first line, dunst's registration, a dunstctl run and
// the bus call in history.
constexpr int kStartTimeoutMs = 15000;

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    // Succeeds only if the file opens and every byte is written; a short write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

// The first line a freshly started program prints.
QString readFirstLine(QProcess &process)
{
    QDeadlineTimer deadline(kStartTimeoutMs);
    // Loops because data can arrive in pieces before a full line; waitForReadyRead gets only the
    // time left, and a false from it, on timeout or exit, ends the wait with whatever partial or
    // empty line there is.
    while (!process.canReadLine() && !deadline.hasExpired()) {
        if (!process.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

void stop(std::unique_ptr<QProcess> &process)
{
    // A null or finished process needs nothing, so stop can be called more than once, or for a
    // child that never started.
    if (!process || process->state() == QProcess::NotRunning)
        return;
    // terminate asks the process to quit; only if it is still running 3 s later is it killed, with
    // up to 3 s more to wait.
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(3000);
    }
}
} // namespace

NotificationDaemon::NotificationDaemon(Service service)
    : m_dir(QDir::tempPath() + QStringLiteral("/ampora-notify-XXXXXX"))
{
    // Without a bus nothing else can work, so no display or dunst is started, and m_error says
    // why.
    if (!startBus(service == Service::ActivatableOnly))
        return;
    m_timeouts = service == Service::DunstWithTimeouts;
    // Only the two dunst services need a display, and dunst starts only once Xvfb has reported its
    // number.
    if ((service == Service::Dunst || m_timeouts) && startDisplay())
        startDunst();
}

NotificationDaemon::~NotificationDaemon()
{
    // The named connection is dropped first, so the bus process is stopped only after this side
    // has left it.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    // Children stop in reverse start order, since dunst uses both the display and the bus.
    stop(m_dunst);
    stop(m_display);
    stop(m_bus);
}

bool NotificationDaemon::startBus(bool activatable)
{
    QByteArray serviceDir;
    if (activatable) {
        // Listed, never started: enough for the bus to call it activatable.
        const QString dir = m_dir.filePath(QStringLiteral("services"));
        QDir().mkpath(dir);
        writeFile(dir + QStringLiteral("/org.freedesktop.Notifications.service"),
            "[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/bin/false\n");
        // The service directory is spliced into the config as a servicedir element, so the bus
        // lists the service file written there.
        serviceDir = "<servicedir>" + dir.toUtf8() + "</servicedir>";
    }
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    writeFile(config,
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
        "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
            + serviceDir
            + "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    m_bus = std::make_unique<QProcess>();
    m_bus->setProcessChannelMode(QProcess::SeparateChannels);
    // --print-address=1 makes the daemon print its address as the first line of stdout, which
    // readFirstLine waits for; --nofork keeps it a child that this QProcess can stop.
    m_bus->start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1")});
    m_busAddress = readFirstLine(*m_bus);
    if (m_busAddress.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon did not start: ")
            + QString::fromUtf8(m_bus->readAllStandardError());
        return false;
    }
    // A random name keeps this connection apart from any other named connection in the process.
    m_connectionName = QStringLiteral("ampora-test-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!QDBusConnection::connectToBus(m_busAddress, m_connectionName).isConnected()) {
        m_error = QStringLiteral("cannot connect to the private bus");
        return false;
    }
    return true;
}

bool NotificationDaemon::startDisplay()
{
    m_display = std::make_unique<QProcess>();
    // Xvfb picks a free display number itself and tells it on stdout.
    m_display->start(QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1280x800x24")});
    const QString number = readFirstLine(*m_display);
    if (number.isEmpty()) {
        m_error
            = QStringLiteral("Xvfb did not start: ") + QString::fromUtf8(m_display->readAllStandardError());
        return false;
    }
    // DISPLAY expects a colon before the number: 5 becomes :5.
    m_displayName = QLatin1Char(':') + number;
    return true;
}

bool NotificationDaemon::startDunst()
{
    const QString config = m_dir.filePath(QStringLiteral("dunstrc"));
    // Nothing expires, so what was shown is still there to read back; or
    // what expires goes soon, so that a test sees it go without waiting
    // long. A display nobody types on is idle, and dunst keeps everything
    // while the user is idle unless told otherwise.
    writeFile(config,
        m_timeouts ? QByteArray("[global]\n    font = Monospace 8\n    idle_threshold = 0\n"
                                "[urgency_low]\n    timeout = 1\n[urgency_normal]\n    timeout = 1\n"
                                "[urgency_critical]\n    timeout = 0\n")
                   : QByteArray("[global]\n    font = Monospace 8\n[urgency_low]\n    timeout = 0\n"
                                "[urgency_normal]\n    timeout = 0\n[urgency_critical]\n    timeout = 0\n"));
    m_dunst = std::make_unique<QProcess>();
    // dunst gets the private bus and the Xvfb display through environment, not the test host's
    // own.
    m_dunst->setProcessEnvironment(environment());
    // Merged channels let readAll below report both output and errors if dunst fails.
    m_dunst->setProcessChannelMode(QProcess::MergedChannels);
    m_dunst->start(QStringLiteral("dunst"), {QStringLiteral("-config"), config});
    QDBusConnectionInterface *bus = connection().interface();
    // Polls until dunst either exits or owns the notification name; an exit ends the wait early
    // instead of using up the whole timeout.
    const bool registered = pollUntil(
        [&] {
            return m_dunst->state() == QProcess::NotRunning
                || (bus && bus->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value());
        },
        kStartTimeoutMs);
    // Success needs both conditions: the name registered and dunst still running when the poll
    // ended, which separates a started dunst from one that exited.
    if (registered && m_dunst->state() != QProcess::NotRunning)
        return true;
    m_error = QStringLiteral("dunst did not start: ") + QString::fromUtf8(m_dunst->readAll());
    return false;
}

QDBusConnection NotificationDaemon::connection() const
{
    // Looks up the connection opened in startBus by its name, so every caller shares that one
    // connection.
    return QDBusConnection(m_connectionName);
}

QProcessEnvironment NotificationDaemon::environment() const
{
    // WAYLAND_DISPLAY is removed so children see no Wayland display from the host, and only the
    // Xvfb display, when there is one, reaches them.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    if (!m_displayName.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), m_displayName);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

QByteArray NotificationDaemon::dunstctl(const QStringList &arguments) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral("dunstctl"), arguments);
    // Only stdout is returned, even when dunstctl ran out of time, so a failure yields empty or
    // partial output.
    process.waitForFinished(kStartTimeoutMs);
    return process.readAllStandardOutput();
}

int NotificationDaemon::displayedCount() const
{
    // toInt yields 0 for output that is not a number, so a failed dunstctl reads as nothing
    // displayed.
    return dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}).trimmed().toInt();
}

QList<QJsonObject> NotificationDaemon::closeAllAndReadHistory() const
{
    dunstctl({QStringLiteral("close-all")});
    return history();
}

QList<QJsonObject> NotificationDaemon::history() const
{
    // Asked over the bus directly: `dunstctl history` needs busctl, which a
    // machine without systemd does not have.
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.dunstproject.cmd0"),
        QStringLiteral("NotificationListHistory"));
    const QDBusMessage reply = connection().call(call, QDBus::Block, kStartTimeoutMs);
    QList<QJsonObject> entries;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return entries;
    // The reply's first argument is a list of dictionaries, one for each history entry.
    const auto history = qdbus_cast<QList<QVariantMap>>(reply.arguments().constFirst());
    for (const QVariantMap &raw : history) {
        QJsonObject entry;
        // Only these five keys are kept, each as a string; a key that an entry lacks comes out as
        // an empty string.
        for (const char *key : {"appname", "summary", "body", "urgency", "icon_path"}) {
            const QString name = QLatin1String(key);
            entry.insert(name, raw.value(name).toString());
        }
        entries.append(entry);
    }
    return entries;
}

void NotificationDaemon::stopDunst()
{
    stop(m_dunst);
}

bool NotificationDaemon::restartDunst()
{
    stopDunst();
    // A restart needs the display from startDisplay; without one, dunst is stopped and false is
    // returned without starting it again.
    return !m_displayName.isEmpty() && startDunst();
}
