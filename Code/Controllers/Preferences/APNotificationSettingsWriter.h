#pragma once

#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class MWPreferences;
class MWTimer;

// Collects the Notifications pane's changes and writes them in one go, 0.2 s
// after the last one, so that dragging a slider gives one write. Each value
// is read from its control when the write happens. Nothing the user saw is
// lost: a flush writes at once, and so does the writer's end.
class APNotificationSettingsWriter : public QObject
{
    Q_OBJECT

public:
    using ValueReader = std::function<qint64()>;
    static constexpr double kDelay = 0.2;

    explicit APNotificationSettingsWriter(MWPreferences *preferences, QObject *parent = nullptr);
    ~APNotificationSettingsWriter() override;

    // Entry `entry` of section `section` gets `reader`'s value at write time.
    void schedule(const QString &section, const QString &entry, ValueReader reader);
    bool hasPendingChanges() const { return !m_pending.isEmpty(); }
    void flush();

Q_SIGNALS:
    void didWrite();

private:
    void invalidateTimer();

    QPointer<MWPreferences> m_preferences;
    QMap<QPair<QString, QString>, ValueReader> m_pending;
    std::shared_ptr<MWTimer> m_preferenceDelayTimer;
};
