#include "PLSystemLog.h"

#include <QMutex>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <syslog.h>

namespace {
QMutex &sinkMutex()
{
    static QMutex mutex;
    return mutex;
}

MWLogSink &sinkStorage()
{
    static MWLogSink sink;
    return sink;
}

std::atomic<bool> &logsToStandardError()
{
    static std::atomic<bool> enabled {true};
    return enabled;
}

void openSyslogOnce()
{
    static const bool opened = [] {
        openlog("Ampora", LOG_PID, LOG_USER);
        return true;
    }();
    (void)opened;
}
} // namespace

void mw_log(const QString &line)
{
    openSyslogOnce();
    const QByteArray utf8 = line.toUtf8();
    syslog(LOG_NOTICE, "%s", utf8.constData());
    if (logsToStandardError().load(std::memory_order_relaxed)) {
        std::fprintf(stderr, "%s\n", utf8.constData());
        std::fflush(stderr);
    }

    QMutexLocker lock(&sinkMutex());
    if (sinkStorage())
        sinkStorage()(line);
}

void mw_setLogSink(MWLogSink sink)
{
    QMutexLocker lock(&sinkMutex());
    sinkStorage() = std::move(sink);
}

void mw_setLogToStandardError(bool enabled)
{
    logsToStandardError().store(enabled, std::memory_order_relaxed);
}

void mw_logQtMessages()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            mw_log(message);
    });
}
