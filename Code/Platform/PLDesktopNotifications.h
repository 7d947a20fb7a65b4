#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class PLNotificationsInterface;
class QDBusServiceWatcher;

// One notification as the desktop's notification service takes it.
struct PLDesktopNotification
{
    QString appName;
    QString appIcon;
    QString summary;
    QString body;
    // Pairs of action key and label.
    QStringList actions;
    QVariantMap hints;
    // Milliseconds; -1 leaves it to the service.
    int expireTimeout = -1;
};

// The desktop's notification service, org.freedesktop.Notifications on the
// session bus.
class PLDesktopNotifications : public QObject
{
    Q_OBJECT
public:
    // The id the service gave the notification, or none when the call failed.
    using NotifyReply = std::function<void(std::optional<quint32> id)>;

    explicit PLDesktopNotifications(
        const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~PLDesktopNotifications() override;

    // A Notify that gets no answer within this time counts as failed, so a
    // hung service delays a warning by seconds, not by D-Bus's 25.
    static constexpr int kNotifyTimeoutMilliseconds = 4000;

    // True when the service runs or the bus can start it.
    static bool isServiceAvailable(const QDBusConnection &bus = QDBusConnection::sessionBus());
    // A client of the service when the bus offers one, otherwise none.
    static std::unique_ptr<PLDesktopNotifications> createIfAvailable(
        const QDBusConnection &bus = QDBusConnection::sessionBus());
    // A client that follows the service: none only without a bus. A service
    // that starts later (and that the bus could not start) is used from then on.
    static std::unique_ptr<PLDesktopNotifications> create(
        const QDBusConnection &bus = QDBusConnection::sessionBus());

    // The service runs now, or the bus can start it.
    bool isAvailable() const;

    // Hands the notification to the service; `reply` runs on this object's
    // thread once the service answered, unless `context` is gone by then.
    void notify(const PLDesktopNotification &notification, const QObject *context, NotifyReply reply);
    void closeNotification(quint32 id);

Q_SIGNALS:
    // Every notification of the session is reported, not only ours.
    void actionInvoked(quint32 id, const QString &actionKey);
    void notificationClosed(quint32 id, quint32 reason);
    // The service that was running quit or was replaced: what it showed is
    // gone without a NotificationClosed, and a new one numbers afresh.
    void serviceWentAway();

private:
    std::unique_ptr<PLNotificationsInterface> m_interface;
    std::unique_ptr<QDBusServiceWatcher> m_serviceWatcher;
    QDBusConnection m_bus;
    bool m_running = false;
    bool m_activatable = false;
};
