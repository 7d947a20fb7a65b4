#include "LogCapture.h"
#include "PLSystemLog.h"

#include <QString>
#include <gtest/gtest.h>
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
        mw_log(c.in);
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
    mw_log(QStringLiteral("DEBUG: a line nobody reads"));
    mw_log(QStringLiteral("DEBUG: and another"));
    ::dup2(savedStderr, STDERR_FILENO);
    ::close(savedStderr);
    SUCCEED() << "still running";
}

} // namespace
