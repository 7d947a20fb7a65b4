/*
 * Watches for changes to the system time zone from two sources: timedated's PropertiesChanged
 * signal on the system bus, and the folder that holds the localtime file. Both sources end in
 * systemTimeZoneDidChange. It makes the C library and ICU detect the host zone again and emits
 * timeZoneDidChange only when ICU's zone ID differs from the last one seen. Because of that check,
 * one change reported by both sources is emitted once. m_lastZone is taken at construction, and a
 * private bus connection is closed by its name in the destructor.
 */
#include "PLTimeZoneWatcher.h"

#include "PLLogCategories.h"
#include "PLSystemBus.h"
#include "PLTimedatePropertiesInterface.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <ctime>
#include <unicode/timezone.h>

PLTimeZoneWatcher::PLTimeZoneWatcher(const QString &busAddress, const QString &localtimePath, QObject *parent)
    : QObject(parent)
    , m_bus(pl_connectSystemBus(busAddress, "time-zone", &m_connectionName))
    , m_localtimePath(localtimePath)
    , m_lastZone(currentTimeZoneID())
{
    // Without a bus, the watcher still follows the localtime file alone.
    if (m_bus.isConnected()) {
        auto *timedate = new PLTimedatePropertiesInterface(m_bus, this);
        connect(timedate, &PLTimedatePropertiesInterface::PropertiesChanged, this,
            &PLTimeZoneWatcher::timedatePropertiesChanged);
        m_watchingBus = true;
    } else {
        qCWarning(lcSystem).noquote()
            << QStringLiteral("No system bus (%1): time zone changes are seen in %2 only")
                   .arg(m_bus.lastError().message(), m_localtimePath);
    }
    watchLocaltime();
}

PLTimeZoneWatcher::~PLTimeZoneWatcher()
{
    // Only a private connection gets a name, so the shared system bus is never disconnected here.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

QString PLTimeZoneWatcher::currentTimeZoneID()
{
    // ICU's createDefault hands the caller its own copy, which the unique_ptr frees.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    std::string utf8;
    id.toUTF8String(utf8);
    return QString::fromStdString(utf8);
}

void PLTimeZoneWatcher::resetDefaultTimeZone()
{
    ::tzset();
    // tzset refreshes the C library's zone and detectHostTimeZone asks the host afresh.
    // adoptDefault gives ICU ownership of the detected zone as its new default.
    icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
}

void PLTimeZoneWatcher::systemTimeZoneDidChange()
{
    resetDefaultTimeZone();
    const QString zone = currentTimeZoneID();
    // timedated reports the change and rewrites the link: one change, told once.
    if (zone == m_lastZone)
        return;
    m_lastZone = zone;
    Q_EMIT timeZoneDidChange();
}

void PLTimeZoneWatcher::timedatePropertiesChanged(
    const QString &interfaceName, const QVariantMap &changed, const QStringList &invalidated)
{
    // The same signal carries changes of other interfaces, and those are ignored.
    if (interfaceName != QLatin1String("org.freedesktop.timedate1"))
        return;
    // An invalidated Timezone carries no value, so both cases re-detect the zone instead of
    // reading it from the signal.
    if (changed.contains(QStringLiteral("Timezone")) || invalidated.contains(QStringLiteral("Timezone")))
        systemTimeZoneDidChange();
}

// The link is replaced, not written, when the zone changes, and a watch on a
// file ends with the file: the folder is watched and the link compared.
void PLTimeZoneWatcher::watchLocaltime()
{
    const QString folder = QFileInfo(m_localtimePath).absolutePath();
    m_lastLocaltimeTarget = localtimeTarget();
    // The watcher is owned through the unique_ptr rather than by a Qt parent.
    m_fileWatcher = std::make_unique<QFileSystemWatcher>();
    if (!m_fileWatcher->addPath(folder))
        qCWarning(lcSystem).noquote() << QStringLiteral("Cannot watch %1 for time zone changes").arg(folder);
    // The file itself is watched too, so a copied zone file rewritten in place is seen. A file
    // missing now is added later in localtimeFolderChanged.
    if (QFileInfo::exists(m_localtimePath))
        m_fileWatcher->addPath(m_localtimePath);
    connect(m_fileWatcher.get(), &QFileSystemWatcher::directoryChanged, this,
        &PLTimeZoneWatcher::localtimeFolderChanged);
    connect(m_fileWatcher.get(), &QFileSystemWatcher::fileChanged, this,
        &PLTimeZoneWatcher::localtimeFolderChanged);
}

void PLTimeZoneWatcher::localtimeFolderChanged()
{
    // A watch on the file ends when the file is replaced, so the file is added again once it is
    // back.
    if (QFileInfo::exists(m_localtimePath) && !m_fileWatcher->files().contains(m_localtimePath))
        m_fileWatcher->addPath(m_localtimePath);
    const QString target = localtimeTarget();
    // Changes to other files in the folder leave the target unchanged and stop here.
    if (target == m_lastLocaltimeTarget)
        return;
    m_lastLocaltimeTarget = target;
    systemTimeZoneDidChange();
}

QString PLTimeZoneWatcher::localtimeTarget() const
{
    const QFileInfo info(m_localtimePath);
    // symLinkTarget answers an absolute path, so a relative and an absolute link to one zone
    // compare equal. For a copied file, its size and modification time in ms stand in for its
    // contents. A missing file gives an empty string, so removing it also counts as a change.
    if (info.isSymLink())
        return info.symLinkTarget();
    // A copied zone file: its contents name the zone.
    return info.exists()
        ? QStringLiteral("%1@%2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch())
        : QString();
}

#include "moc_PLTimeZoneWatcher.cpp"
