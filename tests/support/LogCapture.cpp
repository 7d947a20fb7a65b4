/*
 * Installs a log sink that appends each record under a mutex, and every reader takes the same
 * mutex, so readers see a consistent list.
 */
#include "LogCapture.h"

LogCapture::LogCapture(Levels levels)
    : m_withDebug(levels == WithDebug)
{
    mw_setLogSink([this](const MWLogRecord &record) {
        QMutexLocker lock(&m_mutex);
        m_records << record;
    });
    if (m_withDebug)
        mw_setVerboseLog(true);
}

LogCapture::~LogCapture()
{
    if (m_withDebug)
        mw_setVerboseLog(false);
    // The sink captures this, so it is cleared here before the object's members go.
    mw_setLogSink(nullptr);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    QStringList lines;
    for (const MWLogRecord &record : m_records)
        lines << record.line;
    return lines;
}

QList<MWLogRecord> LogCapture::records() const
{
    QMutexLocker lock(&m_mutex);
    return m_records;
}

bool LogCapture::contains(const QString &fragment) const
{
    return count(fragment) > 0;
}

int LogCapture::count(const QString &fragment) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const MWLogRecord &record : m_records)
        if (record.line.contains(fragment))
            ++n;
    return n;
}

void LogCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_records.clear();
}
