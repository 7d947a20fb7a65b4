#pragma once

#include <QDBusConnection>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A private session bus for one test program, optionally with a real
// notification daemon (dunst on its own Xvfb display) on it, or with the
// notification service only listed as activatable. Everything it starts
// stops with it.
class NotificationDaemon
{
public:
    // Dunst keeps everything on screen; DunstWithTimeouts lets low and
    // normal notifications go after a second (as shipped, after 10 s) and
    // keeps critical ones, as shipped.
    enum class Service { None, Dunst, ActivatableOnly, DunstWithTimeouts };

    explicit NotificationDaemon(Service service);
    ~NotificationDaemon();
    NotificationDaemon(const NotificationDaemon &) = delete;
    NotificationDaemon &operator=(const NotificationDaemon &) = delete;

    // Empty when everything started; otherwise what went wrong.
    QString error() const { return m_error; }
    QString busAddress() const { return m_busAddress; }
    QDBusConnection connection() const;

    // Runs dunstctl against this daemon; its standard output.
    QByteArray dunstctl(const QStringList &arguments) const;
    int displayedCount() const;
    // Closes what is on screen, then reads the daemon's history, newest
    // first, as {"appname", "summary", "body", "urgency", "icon_path"} objects.
    QList<QJsonObject> closeAllAndReadHistory() const;
    // The daemon's history as it stands: what expired or was closed.
    QList<QJsonObject> history() const;

    // Quits dunst, as a crash or a logout of the service would; start it
    // again with restartDunst.
    void stopDunst();
    bool restartDunst();

private:
    bool startBus(bool activatable);
    bool startDisplay();
    bool startDunst();
    QProcessEnvironment environment() const;

    bool m_timeouts = false;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_display;
    std::unique_ptr<QProcess> m_dunst;
    QString m_busAddress;
    QString m_displayName;
    QString m_connectionName;
    QString m_error;
};
