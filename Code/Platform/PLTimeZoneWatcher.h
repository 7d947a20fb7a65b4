#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <memory>

class QFileSystemWatcher;

// Notices when the system time zone changes: timedated's "Timezone" property
// on the system bus, and /etc/localtime being replaced (by hand, by a
// package, or by a timedated that is not running). The process then takes
// the new zone (C library and ICU) before anyone is told.
class PLTimeZoneWatcher : public QObject
{
    Q_OBJECT

public:
    // An empty bus address means the system bus; `localtimePath` is the file
    // whose link names the zone.
    explicit PLTimeZoneWatcher(const QString &busAddress = QString(),
        const QString &localtimePath = QStringLiteral("/etc/localtime"), QObject *parent = nullptr);
    ~PLTimeZoneWatcher() override;

    // The zone the process uses now, as ICU names it ("Europe/Berlin").
    static QString currentTimeZoneID();
    // Makes the C library and ICU read the zone afresh (TZ, then the
    // system's), as after a change.
    static void resetDefaultTimeZone();

    bool isWatchingBus() const { return m_watchingBus; }

    // What a change does: take the zone, then tell, once per actual change.
    void systemTimeZoneDidChange();

Q_SIGNALS:
    void timeZoneDidChange();

private:
    void timedatePropertiesChanged(
        const QString &interfaceName, const QVariantMap &changed, const QStringList &invalidated);
    void localtimeFolderChanged();
    void watchLocaltime();
    QString localtimeTarget() const;

    QString m_connectionName;
    QDBusConnection m_bus;
    bool m_watchingBus = false;
    QString m_localtimePath;
    QString m_lastLocaltimeTarget;
    QString m_lastZone;
    std::unique_ptr<QFileSystemWatcher> m_fileWatcher;
};
