#include "PLSystemLog.h"

#include <QMutex>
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
    std::fprintf(stderr, "%s\n", utf8.constData());
    std::fflush(stderr);

    QMutexLocker lock(&sinkMutex());
    if (sinkStorage())
        sinkStorage()(line);
}

void mw_setLogSink(MWLogSink sink)
{
    QMutexLocker lock(&sinkMutex());
    sinkStorage() = std::move(sink);
}
