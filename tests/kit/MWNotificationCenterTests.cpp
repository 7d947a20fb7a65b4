/*
 * Checks the notification center's delivery rules. Observers match names exactly, with case
 * counting, and receive the posted object and user info. An observer is removed by its token, by
 * its context object, or by that context being destroyed. Removing another observer from inside a
 * callback stops that one from being called during the same post.
 */
#include "MWNotificationCenter.h"

#include <gtest/gtest.h>
#include <memory>

TEST(MWNotificationCenter, DeliversByExactNameWithObjectAndUserInfo)
{
    MWNotificationCenter center;
    QStringList got;
    int sender = 0;
    center.addObserver(
        QStringLiteral("APNotification.valuesDidChange"), nullptr, [&](const MWNotification &n) {
            EXPECT_EQ(n.object, &sender);
            got << n.userInfo.value(QStringLiteral("k")).toString();
        });
    // Differs from the observed name only in letter case, so the observer is not called and adds
    // nothing to got.
    center.postNotificationName(QStringLiteral("APNotification.valuesdidchange"), &sender);
    center.postNotificationName(QStringLiteral("APNotification.valuesDidChange"), &sender,
        {{QStringLiteral("k"), QStringLiteral("v")}});
    EXPECT_EQ(got, QStringList {QStringLiteral("v")});
}

TEST(MWNotificationCenter, RemovedObserversAndDestroyedContextsHearNothing)
{
    MWNotificationCenter center;
    const QString name = QStringLiteral("STStatusItemLengthDidChange");
    int byToken = 0, byContext = 0, byDestroyed = 0;
    const auto token = center.addObserver(name, nullptr, [&](const MWNotification &) { ++byToken; });
    QObject context;
    center.addObserver(name, &context, [&](const MWNotification &) { ++byContext; });
    auto shortLived = std::make_unique<QObject>();
    center.addObserver(name, shortLived.get(), [&](const MWNotification &) { ++byDestroyed; });

    center.postNotificationName(name);
    center.removeObserver(token);
    center.removeObservers(&context);
    // Destroying the context alone drops its observer; no explicit removal is made for it.
    shortLived.reset();
    center.postNotificationName(name);

    EXPECT_EQ(byToken, 1);
    EXPECT_EQ(byContext, 1);
    EXPECT_EQ(byDestroyed, 1);
    // All three registrations are gone, whether removed by token, by context or by destruction.
    EXPECT_EQ(center.observerCount(name), 0);
}

TEST(MWNotificationCenter, ObserverMayRemoveAnotherWhileBeingTold)
{
    MWNotificationCenter center;
    const QString name = QStringLiteral("n");
    int second = 0;
    MWNotificationCenter::Token secondToken = 0;
    // This observer is registered first and removes the second while the post is under way. The
    // second's count staying at 0 shows the removal takes effect within that same post.
    center.addObserver(name, nullptr, [&](const MWNotification &) { center.removeObserver(secondToken); });
    secondToken = center.addObserver(name, nullptr, [&](const MWNotification &) { ++second; });
    center.postNotificationName(name);
    EXPECT_EQ(second, 0);
}
