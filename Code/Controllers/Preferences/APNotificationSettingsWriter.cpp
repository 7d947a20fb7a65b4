/*
 * Batches preference writes. schedule keeps one reader per (section, entry) pair, so a later call
 * for the same pair replaces the earlier reader, and it restarts a single delay timer. When the
 * timer fires, or when flush or the destructor runs, each pending reader is called once. Its value
 * is merged into the notifications map, which is stored with one setNotifications call followed by
 * didWrite.
 */
#include "APNotificationSettingsWriter.h"

#include "MWPreferences.h"
#include "MWTimer.h"

APNotificationSettingsWriter::APNotificationSettingsWriter(MWPreferences *preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{ }

APNotificationSettingsWriter::~APNotificationSettingsWriter()
{
    flush();
}

void APNotificationSettingsWriter::schedule(const QString &section, const QString &entry, ValueReader reader)
{
    m_pending.insert({section, entry}, std::move(reader));
    invalidateTimer();
    // The callback holds a guarded pointer, so a timer that fires after the writer is gone does
    // nothing.
    QPointer<APNotificationSettingsWriter> self(this);
    m_preferenceDelayTimer = MWTimer::timerWithInterval(kDelay, false, [self](MWTimer *) {
        if (self)
            self->flush();
    });
    m_preferenceDelayTimer->run();
}

void APNotificationSettingsWriter::invalidateTimer()
{
    if (m_preferenceDelayTimer)
        m_preferenceDelayTimer->invalidate();
    m_preferenceDelayTimer.reset();
}

void APNotificationSettingsWriter::flush()
{
    invalidateTimer();
    if (m_pending.isEmpty())
        return;
    // Pending is emptied before the preferences check, so without preferences the batch is dropped
    // rather than kept.
    const auto pending = std::exchange(m_pending, {});
    if (!m_preferences)
        return;
    QVariantMap notifications = m_preferences->notifications();
    for (auto it = pending.constBegin(); it != pending.constEnd(); ++it) {
        // A section that is missing is made, so that the change is kept.
        QVariantMap section = notifications.value(it.key().first).toMap();
        section.insert(it.key().second, it.value()());
        notifications.insert(it.key().first, section);
    }
    m_preferences->setNotifications(notifications);
    Q_EMIT didWrite();
}

#include "moc_APNotificationSettingsWriter.cpp"
