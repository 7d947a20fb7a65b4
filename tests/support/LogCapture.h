#pragma once

#include "PLSystemLog.h"

#include <QList>
#include <QMutex>
#include <QStringList>

// Collects the program's log lines while it lives. By default the debug
// lines of the app's categories are turned on for that time, so a test sees
// the chatter too; `DefaultLevels` leaves the levels as a user has them.
class LogCapture
{
public:
    enum Levels { WithDebug, DefaultLevels };
    explicit LogCapture(Levels levels = WithDebug);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    QList<MWLogRecord> records() const;
    bool contains(const QString &fragment) const;
    int count(const QString &fragment) const;
    void clear();

private:
    mutable QMutex m_mutex;
    QList<MWLogRecord> m_records;
    bool m_withDebug;
};
