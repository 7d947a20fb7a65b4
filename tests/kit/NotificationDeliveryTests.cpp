/*
 * Checks that notifications go to the desktop notification service over D-Bus when one is there,
 * and to the program's own windows when none is. The mapping tests look only at what an
 * MWUserNotification turns into: texts, actions, hints and icon. The service and delivery tests
 * start a private bus through NotificationDaemon, with dunst, with the service only listed as
 * activatable, or with nothing. They build an MWUserNotificationCenter from PLDesktopNotifications
 * on that bus, then drive delivery, closing, actions and a daemon restart. StandInService answers
 * Notify from this process, late or never, and the own-window tests record what the center hands
 * to a RecordingPresenter and a RecordingDelegate, polling until it arrives.
 */
#include "LogCapture.h"
#include "MWUserNotification.h"
#include "MWUserNotificationCenter.h"
#include "NotificationDaemon.h"
#include "NotificationTestSupport.h"
#include "PLBundle.h"
#include "PLClock.h"
#include "PLDesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The common sample notification, with no action button; tests that need a button, urgency or user
// info change a copy. Mapped, its body is "Your battery has reached 20%\nNext reminder at 10%",
// subtitle and informative text joined by a newline.
MWUserNotification batteryLevelNotification()
{
    MWUserNotification notification;
    notification.setTitle(QStringLiteral("Ampora"));
    notification.setSubtitle(QStringLiteral("Your battery has reached 20%"));
    notification.setInformativeText(QStringLiteral("Next reminder at 10%"));
    notification.setHasActionButton(false);
    return notification;
}

// A notification service in this process, on its own connection to the
// test's bus: it owns the name only when asked to, and answers Notify or
// never does, as a hung daemon.
class StandInService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    StandInService(const QString &address, bool answers)
        : m_connection(QDBusConnection::connectToBus(address, QStringLiteral("stand-in-service")))
        , m_answers(answers)
    {
        m_connection.registerObject(
            QStringLiteral("/org/freedesktop/Notifications"), this, QDBusConnection::ExportAllSlots);
    }
    // The bus name is given up before the named connection is dropped, so the bus stops listing
    // the service before this object goes.
    ~StandInService() override
    {
        m_connection.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in-service"));
    }
    // False when the bus refuses the name; the tests assert it, because a later Notify can only
    // reach this object once it owns the name.
    bool takeName() { return m_connection.registerService(QStringLiteral("org.freedesktop.Notifications")); }
    // Number of Notify calls received; tests poll on it to know the call landed before they wait
    // for the fallback.
    int calls = 0;

public Q_SLOTS:
    // Takes the freedesktop Notify arguments and ignores all of them; the trailing QDBusMessage is
    // the incoming call. It returns the call count as the notification id, so the first call gets
    // 1. With m_answers false the reply is marked delayed, so QtDBus sends nothing and the caller
    // waits until its own timeout runs out.
    uint Notify(const QString &, uint, const QString &, const QString &, const QString &, const QStringList &,
        const QVariantMap &, int, const QDBusMessage &message)
    {
        ++calls;
        if (!m_answers)
            message.setDelayedReply(true); // and never sent
        return uint(calls);
    }

private:
    QDBusConnection m_connection;
    bool m_answers;
};

// The daemon is declared before the center, so it is built first and destroyed last, after the
// center that uses its connection. The center stays null when the daemon reports an error, so each
// test asserts on error() before it touches center.
struct CenterOnDaemon
{
    explicit CenterOnDaemon(NotificationDaemon::Service service)
        : daemon(service)
    {
        if (daemon.error().isEmpty())
            center = std::make_unique<MWUserNotificationCenter>(
                PLDesktopNotifications::createIfAvailable(daemon.connection()));
    }

    NotificationDaemon daemon;
    std::unique_ptr<MWUserNotificationCenter> center;
};
} // namespace

// Titles become both app name and summary. The body is subtitle and informative text joined by a
// newline, or the one that is set. Actions come in key/title pairs: none without a button,
// "default"/"Show" when no action title is given, and given titles carried under "default" and
// "other". The sound name is set, yet suppress-sound must still be true.
TEST(DesktopNotificationMapping, CarriesTextsActionsAndHints)
{
    struct Case
    {
        const char *name;
        QString subtitle;
        QString informativeText;
        bool hasActionButton;
        QString actionTitle;
        QString otherTitle;
        QString body;
        QStringList actions;
    };
    const QList<Case> cases {
        {"both texts, no buttons", QStringLiteral("Sub"), QStringLiteral("Info"), false, {}, {},
            QStringLiteral("Sub\nInfo"), {}},
        {"no subtitle", {}, QStringLiteral("Info"), false, {}, {}, QStringLiteral("Info"), {}},
        {"default action keeps the desktop's title", QStringLiteral("Sub"), {}, true, {}, {},
            QStringLiteral("Sub"), {QStringLiteral("default"), QStringLiteral("Show")}},
        {"titles carried over", QStringLiteral("Sub"), {}, true, QStringLiteral("Open"),
            QStringLiteral("Later"), QStringLiteral("Sub"),
            {QStringLiteral("default"), QStringLiteral("Open"), QStringLiteral("other"),
                QStringLiteral("Later")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MWUserNotification notification;
        notification.setTitle(QStringLiteral("Ampora"));
        notification.setSubtitle(c.subtitle);
        notification.setInformativeText(c.informativeText);
        notification.setHasActionButton(c.hasActionButton);
        notification.setActionButtonTitle(c.actionTitle);
        notification.setOtherButtonTitle(c.otherTitle);
        notification.setSoundName(QStringLiteral("Submarine"));
        const PLDesktopNotification mapped = notification.desktopNotification();
        EXPECT_EQ(mapped.appName, QStringLiteral("Ampora"));
        EXPECT_EQ(mapped.summary, QStringLiteral("Ampora"));
        EXPECT_EQ(mapped.body, c.body);
        EXPECT_EQ(mapped.actions, c.actions);
        EXPECT_EQ(mapped.hints.value(QStringLiteral("desktop-entry")).toString(),
            QStringLiteral("org.ampora.Ampora"));
        EXPECT_EQ(mapped.hints.value(QStringLiteral("suppress-sound")), QVariant(true));
        const QVariant urgency = mapped.hints.value(QStringLiteral("urgency"));
        // The type is checked as well as the value, because the notification spec defines urgency
        // as a byte; 1 is normal.
        EXPECT_EQ(urgency.typeId(), QMetaType::UChar);
        EXPECT_EQ(urgency.value<uchar>(), 1);
    }
}

// Writes a 48 px PNG into the hicolor theme under XDG_DATA_HOME, or under ~/.local/share when that
// is unset. A name found there is passed to the desktop as it stands; an unknown or empty name
// falls back to the bundle's own SVG path.
TEST(DesktopNotificationMapping, UrgencyAndAnIconTheDesktopCanFind)
{
    // An icon theme of the user's own, as the desktop would search it.
    const QString themed = QStringLiteral("ampora-test-battery");
    const QString folder
        = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"))
        + QStringLiteral("/icons/hicolor/48x48/status");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The pixels are never set; only the file's presence in the theme matters.
    QImage(48, 48, QImage::Format_ARGB32).save(folder + QLatin1Char('/') + themed + QStringLiteral(".png"));

    const QString ownIcon
        = PLBundle::pathForResource(QStringLiteral("org.ampora.Ampora"), QStringLiteral("svg"));
    ASSERT_FALSE(ownIcon.isEmpty());
    struct Case
    {
        MWUserNotification::Urgency urgency;
        QString iconName;
        uchar hint;
        QString appIcon;
    };
    // Urgency hints: Critical 2, Normal 1, Low 0. The Low case also shows an unfindable name
    // falling back to the bundle icon.
    const Case cases[] = {
        {MWUserNotification::Urgency::Critical, themed, 2, themed},
        {MWUserNotification::Urgency::Normal, themed, 1, themed},
        {MWUserNotification::Urgency::Low, QStringLiteral("no-such-icon-anywhere"), 0, ownIcon},
        {MWUserNotification::Urgency::Normal, QString(), 1, ownIcon},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.iconName.toStdString());
        MWUserNotification notification = batteryLevelNotification();
        notification.setUrgency(c.urgency);
        notification.setIconName(c.iconName);
        const PLDesktopNotification mapped = notification.desktopNotification();
        EXPECT_EQ(mapped.hints.value(QStringLiteral("urgency")).value<uchar>(), c.hint);
        EXPECT_EQ(mapped.appIcon, c.appIcon);
    }
}

// With no service neither check finds it. A service that is only activatable counts as present
// even though no process runs, as does running dunst. The center's supportsNotificationCenter must
// agree with isServiceAvailable in every case.
TEST(DesktopNotificationService, PresentWhenOwnedOrActivatable)
{
    const struct
    {
        NotificationDaemon::Service service;
        bool available;
    } cases[] = {
        {NotificationDaemon::Service::None, false},
        {NotificationDaemon::Service::ActivatableOnly, true},
        {NotificationDaemon::Service::Dunst, true},
    };
    for (const auto &c : cases) {
        NotificationDaemon daemon(c.service);
        ASSERT_TRUE(daemon.error().isEmpty()) << qPrintable(daemon.error());
        EXPECT_EQ(PLDesktopNotifications::isServiceAvailable(daemon.connection()), c.available);
        MWUserNotificationCenter center(PLDesktopNotifications::createIfAvailable(daemon.connection()));
        EXPECT_EQ(center.supportsNotificationCenter(), c.available);
    }
}

// The socket path does not exist, so this connection never connects. Without a bus there is no
// backend and the center would use its own windows. The failed connection is dropped by name
// afterwards.
TEST(DesktopNotificationService, NoBusMeansOwnWindows)
{
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/ampora-no-bus"), QStringLiteral("ampora-no-bus"));
    EXPECT_FALSE(PLDesktopNotifications::isServiceAvailable(none));
    EXPECT_EQ(PLDesktopNotifications::createIfAvailable(none), nullptr);
    QDBusConnection::disconnectFromBus(QStringLiteral("ampora-no-bus"));
}

// The delivered notification counts as shown once notificationDict holds one entry and dunst
// reports one displayed. After closeAllAndReadHistory, the history entry carries the mapped texts,
// and the NotificationClosed signal must empty the dict.
TEST(DesktopNotificationDelivery, DunstShowsItAndTheClosedEntryIsDropped)
{
    CenterOnDaemon setup(NotificationDaemon::Service::Dunst);
    ASSERT_TRUE(setup.daemon.error().isEmpty()) << qPrintable(setup.daemon.error());
    ASSERT_TRUE(setup.center->supportsNotificationCenter());

    setup.center->deliverNotification(batteryLevelNotification());
    ASSERT_TRUE(pollUntil([&] { return setup.center->notificationDict().size() == 1; }));
    EXPECT_EQ(setup.daemon.displayedCount(), 1);

    const QList<QJsonObject> history = setup.daemon.closeAllAndReadHistory();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].value(QStringLiteral("appname")).toString(), QStringLiteral("Ampora"));
    EXPECT_EQ(history[0].value(QStringLiteral("summary")).toString(), QStringLiteral("Ampora"));
    EXPECT_EQ(history[0].value(QStringLiteral("body")).toString(),
        QStringLiteral("Your battery has reached 20%\nNext reminder at 10%"));
    // Closed on the desktop: nothing of it stays behind.
    ASSERT_TRUE(pollUntil([&] { return setup.center->notificationDict().size() == 0; }));
}

// Runs dunst's action command on the notification at position 0, which must report one activation
// carrying the user info, remove the entry at once and report no dismissal. Closing everything
// afterwards must not add a second activation.
TEST(DesktopNotificationDelivery, DefaultActionReportsActivationOnce)
{
    CenterOnDaemon setup(NotificationDaemon::Service::Dunst);
    ASSERT_TRUE(setup.daemon.error().isEmpty()) << qPrintable(setup.daemon.error());
    RecordingDelegate delegate;
    setup.center->setDelegate(&delegate);

    MWUserNotification clickable = batteryLevelNotification();
    clickable.setHasActionButton(true);
    clickable.setUserInfo({{QStringLiteral("level"), 20}});
    setup.center->deliverNotification(clickable);
    ASSERT_TRUE(pollUntil([&] { return setup.center->notificationDict().size() == 1; }));

    setup.daemon.dunstctl({QStringLiteral("action"), QStringLiteral("0")});
    ASSERT_TRUE(pollUntil([&] { return delegate.activated.size() == 1; }));
    EXPECT_EQ(delegate.activated[0].userInfo().value(QStringLiteral("level")).toInt(), 20);
    EXPECT_TRUE(setup.center->notificationDict().isEmpty());
    EXPECT_TRUE(delegate.dismissed.isEmpty());

    setup.daemon.closeAllAndReadHistory();
    ASSERT_TRUE(pollUntil([&] { return setup.center->notificationDict().size() == 0; }));
    EXPECT_EQ(delegate.activated.size(), 1);
}

// Once dunst quits, entries must go without any NotificationClosed signal. After the restart,
// delivery and activation must work again against the new daemon, whose ids start over.
TEST(DesktopNotificationDelivery, EntriesGoWithAServiceThatQuitsAndDeliveryGoesOnAfterARestart)
{
    CenterOnDaemon setup(NotificationDaemon::Service::Dunst);
    ASSERT_TRUE(setup.daemon.error().isEmpty()) << qPrintable(setup.daemon.error());
    RecordingDelegate delegate;
    setup.center->setDelegate(&delegate);
    MWUserNotification clickable = batteryLevelNotification();
    clickable.setHasActionButton(true);

    setup.center->deliverNotification(clickable);
    ASSERT_TRUE(pollUntil([&] { return setup.center->notificationDict().size() == 1; }));
    // No NotificationClosed comes from a service that is gone.
    setup.daemon.stopDunst();
    ASSERT_TRUE(pollUntil([&] { return setup.center->notificationDict().isEmpty(); }));

    // The new daemon numbers from 1 again: its first notification is not
    // the one the old daemon showed under that number.
    ASSERT_TRUE(setup.daemon.restartDunst()) << qPrintable(setup.daemon.error());
    ASSERT_TRUE(setup.center->supportsNotificationCenter());
    setup.center->deliverNotification(clickable);
    ASSERT_TRUE(pollUntil([&] { return setup.center->notificationDict().size() == 1; }));
    EXPECT_EQ(setup.daemon.displayedCount(), 1);
    setup.daemon.dunstctl({QStringLiteral("action"), QStringLiteral("0")});
    ASSERT_TRUE(pollUntil([&] { return delegate.activated.size() == 1; }));
    EXPECT_TRUE(setup.center->notificationDict().isEmpty());
}

// A null backend means no desktop service, so delivery goes through the presenter, which receives
// the center on setWindowPresenter. A date 5 s in the past is shown at once. One 300 ms ahead is
// only scheduled, so the count is 1 and nothing new is shown, until a timer shows it and the count
// drops to 0.
TEST(OwnWindowDelivery, PresentsNowOrAtTheDeliveryDate)
{
    MWUserNotificationCenter center(nullptr);
    EXPECT_FALSE(center.supportsNotificationCenter());
    auto presenter = std::make_unique<RecordingPresenter>();
    RecordingPresenter *recorder = presenter.get();
    center.setWindowPresenter(std::move(presenter));
    EXPECT_EQ(recorder->center, &center);

    MWUserNotification now = batteryLevelNotification();
    now.setDeliveryDate(PLClock::now().addSecs(-5));
    center.deliverNotification(now);
    ASSERT_EQ(recorder->presented.size(), 1);
    EXPECT_EQ(recorder->presented[0].subtitle(), now.subtitle());

    MWUserNotification later = batteryLevelNotification();
    later.setSubtitle(QStringLiteral("later"));
    later.setDeliveryDate(PLClock::now().addMSecs(300));
    center.deliverNotification(later);
    EXPECT_EQ(center.scheduledNotificationCount(), 1);
    EXPECT_EQ(recorder->presented.size(), 1);
    ASSERT_TRUE(pollUntil([&] { return recorder->presented.size() == 2; }));
    EXPECT_EQ(recorder->presented[1].subtitle(), QStringLiteral("later"));
    EXPECT_EQ(center.scheduledNotificationCount(), 0);
}

// The recorder's center pointer is used as a window would use it. Activate and dismiss reports go
// to the delegate only once one is set.
TEST(OwnWindowDelivery, ReportsGoToTheDelegate)
{
    MWUserNotificationCenter center(nullptr);
    auto presenter = std::make_unique<RecordingPresenter>();
    RecordingPresenter *recorder = presenter.get();
    center.setWindowPresenter(std::move(presenter));

    // Without a delegate nothing is reported, and nothing breaks.
    recorder->center->notificationWindowDidActivate(batteryLevelNotification());

    RecordingDelegate delegate;
    center.setDelegate(&delegate);
    recorder->center->notificationWindowDidActivate(batteryLevelNotification());
    recorder->center->notificationWindowDidDismiss(batteryLevelNotification());
    EXPECT_EQ(delegate.activated.size(), 1);
    EXPECT_EQ(delegate.dismissed.size(), 1);
}

// Delivery starts the bus activation, which fails. The center must log the failure once, keep no
// entry, and show the notification in its own window with its urgency still critical. The 20 s
// poll allows for a slow failed activation, and the later 300 ms wait checks that no second window
// follows.
TEST(DesktopNotificationDelivery, AServiceThatFailsTheCallLeavesItToOurOwnWindow)
{
    // Listed as activatable, but its program exits at once.
    CenterOnDaemon setup(NotificationDaemon::Service::ActivatableOnly);
    ASSERT_TRUE(setup.daemon.error().isEmpty()) << qPrintable(setup.daemon.error());
    ASSERT_TRUE(setup.center->supportsNotificationCenter());
    auto presenter = std::make_unique<RecordingPresenter>();
    RecordingPresenter *windows = presenter.get();
    setup.center->setWindowPresenter(std::move(presenter));
    LogCapture log;

    MWUserNotification warning = batteryLevelNotification();
    warning.setUrgency(MWUserNotification::Urgency::Critical);
    setup.center->deliverNotification(warning);
    ASSERT_TRUE(pollUntil([&] { return windows->presented.size() == 1; }, 20000));
    EXPECT_EQ(windows->presented[0].subtitle(), warning.subtitle());
    EXPECT_EQ(windows->presented[0].urgency(), MWUserNotification::Urgency::Critical);
    EXPECT_EQ(log.count(QStringLiteral("The notification service failed")), 1);
    EXPECT_TRUE(setup.center->notificationDict().isEmpty());

    QTest::qWait(300);
    EXPECT_EQ(windows->presented.size(), 1) << "shown once";
}

// Without a desktop service or a presenter, delivery logs exactly one line.
TEST(OwnWindowDelivery, WithoutWindowsItSaysSo)
{
    LogCapture log;
    MWUserNotificationCenter center(nullptr);
    center.deliverNotification(batteryLevelNotification());
    EXPECT_EQ(log.count(QStringLiteral("No notification windows to show")), 1);
}

// The center is destroyed 50 ms before its delivery is due. The 150 ms wait runs past that time,
// so the test passes only if no pending delivery fires into the destroyed center.
TEST(OwnWindowDelivery, PendingDeliveriesDieWithTheCenter)
{
    {
        MWUserNotificationCenter center(nullptr);
        MWUserNotification later = batteryLevelNotification();
        later.setDeliveryDate(PLClock::now().addMSecs(50));
        center.deliverNotification(later);
        EXPECT_EQ(center.scheduledNotificationCount(), 1);
    }
    // The timer must not fire into a destroyed centre.
    QTest::qWait(150);
    SUCCEED();
}

// A service that takes the name but never answers: the warning reaches our
// own window within the short Notify timeout, not after D-Bus's 25 s.
TEST(DesktopNotificationDelivery, AServiceThatNeverAnswersLeavesItToOurOwnWindowSoon)
{
    NotificationDaemon daemon(NotificationDaemon::Service::None);
    ASSERT_TRUE(daemon.error().isEmpty()) << qPrintable(daemon.error());
    StandInService hung(daemon.busAddress(), false);
    ASSERT_TRUE(hung.takeName());
    // create, unlike createIfAvailable, builds a backend without checking for the service first.
    MWUserNotificationCenter center(PLDesktopNotifications::create(daemon.connection()));
    ASSERT_TRUE(center.supportsNotificationCenter());
    auto presenter = std::make_unique<RecordingPresenter>();
    RecordingPresenter *windows = presenter.get();
    center.setWindowPresenter(std::move(presenter));

    center.deliverNotification(batteryLevelNotification());
    // Waiting for the call to arrive first means the next poll measures only the Notify timeout.
    ASSERT_TRUE(pollUntil([&] { return hung.calls == 1; }));
    // Well within D-Bus's own 25 s; the timeout itself is the constant.
    ASSERT_TRUE(pollUntil([&] { return windows->presented.size() == 1; },
        PLDesktopNotifications::kNotifyTimeoutMilliseconds + 8000));
    // A call that never got an id leaves no entry behind.
    EXPECT_TRUE(center.notificationDict().isEmpty());
}

// A service that starts after Ampora and that the bus cannot start: our own
// windows until it is there, the service from then on.
TEST(DesktopNotificationDelivery, AServiceThatStartsLaterIsUsedFromThen)
{
    // The bus has no service at first, and nothing can start one.
    NotificationDaemon daemon(NotificationDaemon::Service::None);
    ASSERT_TRUE(daemon.error().isEmpty()) << qPrintable(daemon.error());
    MWUserNotificationCenter center(PLDesktopNotifications::create(daemon.connection()));
    // create still gives a backend, but it reports no support until the name has an owner.
    EXPECT_FALSE(center.supportsNotificationCenter());
    auto presenter = std::make_unique<RecordingPresenter>();
    RecordingPresenter *windows = presenter.get();
    center.setWindowPresenter(std::move(presenter));
    center.deliverNotification(batteryLevelNotification());
    // Checked without polling: the own-window fallback is synchronous here.
    EXPECT_EQ(windows->presented.size(), 1);

    StandInService late(daemon.busAddress(), true);
    ASSERT_TRUE(late.takeName());
    ASSERT_TRUE(pollUntil([&] { return center.supportsNotificationCenter(); }));
    center.deliverNotification(batteryLevelNotification());
    ASSERT_TRUE(pollUntil([&] { return late.calls == 1; }));
    ASSERT_TRUE(pollUntil([&] { return center.notificationDict().size() == 1; }));
    EXPECT_EQ(windows->presented.size(), 1) << "not shown twice";
}

#include "NotificationDeliveryTests.moc"
