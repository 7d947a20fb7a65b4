#include "LogCapture.h"
#include "PLLogCategories.h"
#include "PLSystemLog.h"

#include <QString>
#include <gtest/gtest.h>
#include <syslog.h>
#include <unistd.h>

namespace {

// A value from outside (a folder name, a file's contents) can neither end a
// log line nor hide part of it.
TEST(SystemLog, InvisibleCharactersAreEscaped)
{
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("plain text, 57 %"), QStringLiteral("plain text, 57 %")},
        {QStringLiteral("two\nlines"), QStringLiteral("two\\x0alines")},
        {QStringLiteral("bell\a and escape\x1b[2J"), QStringLiteral("bell\\x07 and escape\\x1b[2J")},
        {QStringLiteral("C1 \u0085 and DEL \x7f"), QStringLiteral("C1 \\x85 and DEL \\x7f")},
        {QStringLiteral("right-to-left \u202eevil"), QStringLiteral("right-to-left \\u202eevil")},
        {QStringLiteral("Zoë's 電池"), QStringLiteral("Zoë's 電池")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(mw_escapedLogText(c.in), c.out) << qPrintable(c.out);
        LogCapture log;
        qCWarning(lcBattery).noquote() << c.in;
        EXPECT_EQ(log.lines(), QStringList {c.out});
    }
}

// With stderr a pipe whose reader has gone, logging costs the line, not the
// process.
TEST(SystemLog, AClosedStderrDoesNotEndTheProgram)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const int savedStderr = ::dup(STDERR_FILENO);
    ::close(fds[0]);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[1]);
    qCWarning(lcSystem).noquote() << QStringLiteral("a line nobody reads");
    qCCritical(lcSystem).noquote() << QStringLiteral("and another");
    ::dup2(savedStderr, STDERR_FILENO);
    ::close(savedStderr);
    SUCCEED() << "still running";
}

// Errors reach the journal at ERR, conditions the user cannot fix at
// WARNING; chatter stays out unless asked for, and then comes at DEBUG.
TEST(SystemLog, LevelsMapToSyslogPriorities)
{
    const QLoggingCategory *categories[] = {&lcBattery(), &lcStore(), &lcHistory(), &lcNotifications(),
        &lcStatusItem(), &lcWindow(), &lcSettings(), &lcSystem()};
    {
        LogCapture log(LogCapture::DefaultLevels);
        for (const QLoggingCategory *category : categories) {
            EXPECT_TRUE(QByteArray(category->categoryName()).startsWith("ampora."))
                << category->categoryName();
            EXPECT_FALSE(category->isDebugEnabled()) << category->categoryName();
            EXPECT_TRUE(category->isWarningEnabled()) << category->categoryName();
        }
        qCCritical(lcStore).noquote() << QStringLiteral("the store is gone");
        qCWarning(lcBattery).noquote() << QStringLiteral("No battery installed!");
        qCDebug(lcNotifications).noquote() << QStringLiteral("Showing charging notification");
        const QList<MWLogRecord> records = log.records();
        ASSERT_EQ(records.size(), 2);
        EXPECT_EQ(records[0].priority, LOG_ERR);
        EXPECT_EQ(records[0].category, QLatin1String("ampora.store"));
        EXPECT_EQ(records[1].priority, LOG_WARNING);
        EXPECT_EQ(records[1].category, QLatin1String("ampora.battery"));
        EXPECT_EQ(records[1].line, QLatin1String("No battery installed!"));
    }
    {
        LogCapture log; // as --verbose has it
        qCDebug(lcNotifications).noquote() << QStringLiteral("Showing charging notification");
        const QList<MWLogRecord> records = log.records();
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].priority, LOG_DEBUG);
        EXPECT_EQ(records[0].line, QLatin1String("Showing charging notification"));
    }
    // Off again afterwards.
    EXPECT_FALSE(lcNotifications().isDebugEnabled());
    EXPECT_EQ(mw_syslogPriority(QtInfoMsg), LOG_INFO);
    EXPECT_EQ(mw_syslogPriority(QtFatalMsg), LOG_CRIT);
}

} // namespace
