/*
 * Checks that isWebPage accepts only an https address with a host, that openWebPage and openFile
 * refuse and log other schemes and missing files, and that the build's support and site addresses
 * are either empty or https.
 */
#include "LogCapture.h"
#include "PLWorkspace.h"

#include <gtest/gtest.h>

TEST(PLWorkspace, OnlyHttpsPagesAreOpened)
{
    struct Case
    {
        const char *address;
        bool isWebPage;
    };
    const Case cases[] = {
        {"https://ampora.example/support", true},
        {"https://ampora.example", true},
        {"http://ampora.example/support", false},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ampora.example", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PLWorkspace::isWebPage(QString::fromLatin1(c.address)), c.isWebPage) << c.address;

    // The capture counts matching log lines, so each refusal must log exactly one line.
    LogCapture log;
    EXPECT_FALSE(PLWorkspace::openWebPage(QStringLiteral("http://ampora.example/support")));
    EXPECT_EQ(log.count(QStringLiteral("only https pages are opened")), 1);
    EXPECT_FALSE(PLWorkspace::openFile(QStringLiteral("/nonexistent/UserGuide.html")));
    EXPECT_EQ(log.count(QStringLiteral("no such file")), 1);
}

TEST(PLWorkspace, TheBuildsAddressesAreHttpsOrNone)
{
    // An empty address counts as none; any address that is set must pass isWebPage.
    for (const QString &address : {PLWorkspace::supportPage(), PLWorkspace::webSite()})
        EXPECT_TRUE(address.isEmpty() || PLWorkspace::isWebPage(address)) << address.toStdString();
}
