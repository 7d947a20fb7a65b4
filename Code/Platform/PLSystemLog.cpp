#include "PLSystemLog.h"

#include <QLoggingCategory>
#include <QMutex>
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

bool isInvisible(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}

// Qt's own debug output without a category ("default") is for Qt's
// developers, not for the journal.
bool isQtChatter(QtMsgType type, const QMessageLogContext &context)
{
    return type == QtDebugMsg && (!context.category || qstrcmp(context.category, "default") == 0);
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isQtChatter(type, context))
        return;
    // One line per call, whatever a value from outside carries.
    const QString line = mw_escapedLogText(message);
    const QByteArray utf8 = line.toUtf8();
    const int priority = mw_syslogPriority(type);
    syslog(priority, "%s", utf8.constData());
    if (logsToStandardError().load(std::memory_order_relaxed)) {
        std::fprintf(stderr, "%s\n", utf8.constData());
        std::fflush(stderr);
    }

    QMutexLocker lock(&sinkMutex());
    if (sinkStorage())
        sinkStorage()({priority, QString::fromUtf8(context.category ? context.category : "default"), line});
}

// Our categories say no debug lines by themselves (QtInfoMsg): only a
// verbose log sets rules, which costs a command started every few seconds
// a parse of them.
const char *const kQuietRules = "ampora.*.debug=false";
const char *const kVerboseRules = "ampora.*.debug=true";
} // namespace

void mw_installLogHandler()
{
    static const bool installed = [] {
        // A closed stderr (the terminal went away, a pipe reader quit) must
        // cost the line, not the process: the write fails with EPIPE instead.
        ::signal(SIGPIPE, SIG_IGN);
        openlog("Ampora", LOG_PID, LOG_USER);
        qInstallMessageHandler(handleMessage);
        return true;
    }();
    (void)installed;
}

int mw_syslogPriority(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LOG_DEBUG;
    case QtInfoMsg:
        return LOG_INFO;
    case QtWarningMsg:
        return LOG_WARNING;
    case QtCriticalMsg:
        return LOG_ERR;
    case QtFatalMsg:
        return LOG_CRIT;
    }
    return LOG_NOTICE;
}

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

void mw_setLogSink(MWLogSink sink)
{
    mw_installLogHandler();
    QMutexLocker lock(&sinkMutex());
    sinkStorage() = std::move(sink);
}

void mw_setLogToStandardError(bool enabled)
{
    logsToStandardError().store(enabled, std::memory_order_relaxed);
}

void mw_setVerboseLog(bool verbose)
{
    mw_installLogHandler();
    static bool rulesSet = false;
    if (!verbose && !rulesSet)
        return;
    rulesSet = true;
    QLoggingCategory::setFilterRules(QLatin1String(verbose ? kVerboseRules : kQuietRules));
}
