#include "PLSystemLog.h"

#include <QMutex>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <csignal>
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
        // A closed stderr (the terminal went away, a pipe reader quit) must
        // cost the line, not the process: the write fails with EPIPE instead.
        ::signal(SIGPIPE, SIG_IGN);
        openlog("Ampora", LOG_PID, LOG_USER);
        return true;
    }();
    (void)opened;
}

bool isInvisible(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}
} // namespace

QString mw_escapedLogText(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), isInvisible))
        return text;
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!isInvisible(c))
            result += c;
        else if (c.unicode() < 0x100)
            result += QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QLatin1Char('0'));
        else
            result += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
    }
    return result;
}

void mw_log(const QString &text)
{
    openSyslogOnce();
    // One line per call, whatever a value from outside carries.
    const QString line = mw_escapedLogText(text);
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
