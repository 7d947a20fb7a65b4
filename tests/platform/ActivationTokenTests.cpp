#include "PLStatusNotifierItem.h"
#include "PLStatusNotifierItemAdaptor.h"

#include <QDBusConnection>
#include <gtest/gtest.h>

namespace {

// The host's activation tokens are held by the item, one at a time and of a
// sane length; none reaches the environment that started programs inherit.
TEST(ActivationToken, KeptInTheItemNeverInTheEnvironment)
{
    qunsetenv("XDG_ACTIVATION_TOKEN");
    PLStatusNotifierItem item(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), QStringLiteral("no-bus")));
    auto *adaptor = item.findChild<PLStatusNotifierItemAdaptor *>();
    ASSERT_NE(adaptor, nullptr);

    for (int i = 0; i < 200; ++i)
        adaptor->ProvideXdgActivationToken(QString(1000, QLatin1Char('a' + i % 26)));
    EXPECT_EQ(adaptor->activationToken(), QString(1000, QLatin1Char('a' + 199 % 26)));
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));

    adaptor->ProvideXdgActivationToken(
        QString(PLStatusNotifierItemAdaptor::kMaxActivationTokenLength + 1, QLatin1Char('x')));
    EXPECT_TRUE(adaptor->activationToken().isEmpty()) << "an oversized token is no token";

    adaptor->ProvideXdgActivationToken(QStringLiteral("token-1"));
    EXPECT_EQ(adaptor->takeActivationToken(), QStringLiteral("token-1"));
    EXPECT_TRUE(adaptor->takeActivationToken().isEmpty()) << "used once";
}

} // namespace
