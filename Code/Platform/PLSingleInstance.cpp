#include "PLSingleInstance.h"

#include "PLLogCategories.h"
#include "PLSingleInstanceAdaptor.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

PLSingleInstance::PLSingleInstance(const QDBusConnection &bus, QObject *parent)
    : PLSingleInstance(bus, defaultLockFolder(), parent)
{ }

PLSingleInstance::PLSingleInstance(const QDBusConnection &bus, const QString &lockFolder, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_lockFolder(lockFolder)
{
    // A bus that dies during a blocking call makes QtDBus hand libdbus a
    // null pending call, which libdbus answers by aborting the process
    // unless told to only warn: the app is to end with a log line instead.
    if (!qEnvironmentVariableIsSet("DBUS_FATAL_WARNINGS"))
        qputenv("DBUS_FATAL_WARNINGS", "0");
    // Qt holds back all that the session bus delivers until the event loop
    // first turns, its own notice of a lost connection included, and only
    // that notice ends a call in flight: a blocking call made before then
    // on a bus that dies waits forever, and the app with it. The release is
    // a queued call posted when the connection is made; run the queued
    // calls now, before the first call on the bus.
    if (QCoreApplication *application = QCoreApplication::instance();
        application && QThread::currentThread() == application->thread())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

QString PLSingleInstance::defaultLockFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Ampora");
}

PLSingleInstance::~PLSingleInstance()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    if (m_owns && m_bus.isConnected()) {
        m_bus.unregisterObject(QLatin1String(objectPath));
        m_bus.unregisterService(QLatin1String(serviceName));
    }
}

bool PLSingleInstance::claim()
{
    if (m_owns)
        return true;
    if (!m_bus.isConnected() || !m_bus.interface()) {
        qCDebug(lcSystem).noquote() << QStringLiteral(
            "No session bus; a lock file tells whether Ampora already runs");
        return claimLockFile();
    }
    // The object answers before the name is ours, so a second start that
    // sees the name taken can always reach it.
    if (!findChild<PLSingleInstanceAdaptor *>())
        new PLSingleInstanceAdaptor(this);
    m_bus.registerObject(QLatin1String(objectPath), this, QDBusConnection::ExportAdaptors);
    // libdbus hands every client a local "Disconnected" signal when the bus
    // goes away; without a watch the app would run on, invisible.
    m_bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
        QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
        SLOT(busDisconnected()));
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
        = m_bus.interface()->registerService(QLatin1String(serviceName),
            QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_owns = true;
        // A bus that died before the watch above was in place sent its
        // signal to nobody.
        if (!m_bus.isConnected())
            QMetaObject::invokeMethod(this, &PLSingleInstance::checkBus, Qt::QueuedConnection);
        return true;
    }
    m_bus.unregisterObject(QLatin1String(objectPath));
    m_bus.disconnect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
        QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
        SLOT(busDisconnected()));
    if (!reply.isValid()) {
        qCWarning(lcSystem).noquote() << QStringLiteral("Could not ask the session bus for %1: %2")
                                             .arg(QLatin1String(serviceName), reply.error().message());
        return claimLockFile();
    }
    // Another instance holds the name: hand over to it.
    QDBusMessage activate = QDBusMessage::createMethodCall(QLatin1String(serviceName),
        QLatin1String(objectPath), QLatin1String(serviceName), QStringLiteral("Activate"));
    activate.setAutoStartService(false);
    m_bus.send(activate);
    return false;
}

bool PLSingleInstance::claimLockFile()
{
    if (m_lockFd >= 0)
        return true;
    // Made private, as the history's own folder would be.
    const QByteArray folder = QFile::encodeName(m_lockFolder);
    if (!QFileInfo(m_lockFolder).isDir() && ::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        qCWarning(lcSystem).noquote()
            << QStringLiteral("Could not make %1 for the lock file (%2); cannot tell whether Ampora "
                              "already runs")
                   .arg(m_lockFolder, QString::fromLocal8Bit(strerror(errno)));
        m_owns = true;
        return true;
    }
    const QString path = m_lockFolder + QStringLiteral("/Ampora.lock");
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qCWarning(lcSystem).noquote()
            << QStringLiteral("Could not open the lock file %1 (%2); cannot tell whether Ampora "
                              "already runs")
                   .arg(path, QString::fromLocal8Bit(strerror(errno)));
        m_owns = true;
        return true;
    }
    // The lock goes with the process, however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            qCInfo(lcSystem).noquote()
                << QStringLiteral("Ampora already runs (it holds %1); leaving").arg(path);
            return false;
        }
        qCWarning(lcSystem).noquote()
            << QStringLiteral("Could not lock %1 (%2); cannot tell whether Ampora already runs")
                   .arg(path, QString::fromLocal8Bit(strerror(error)));
        m_owns = true;
        return true;
    }
    m_lockFd = fd;
    m_owns = true;
    return true;
}

void PLSingleInstance::busDisconnected()
{
    if (m_lost)
        return;
    m_lost = true;
    Q_EMIT sessionBusLost();
}

void PLSingleInstance::checkBus()
{
    // Only an instance that holds its name on the bus can lose it.
    if (m_owns && m_lockFd < 0 && !m_bus.isConnected())
        busDisconnected();
}

#include "moc_PLSingleInstance.cpp"
