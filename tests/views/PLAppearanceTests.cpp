#include "DesktopSession.h"
#include "PLAppearance.h"
#include "TestTools.h"

#include <QDBusAbstractAdaptor>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>
#include <gtest/gtest.h>

#include "PollUntil.h"

namespace {
// The settings portal of a desktop, reduced to the appearance setting.
class FakePortalSettings : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit FakePortalSettings(QObject *parent)
        : QDBusAbstractAdaptor(parent)
    { }
    uint scheme = 1;
    bool knowsReadOne = true;

public Q_SLOTS:
    QDBusVariant ReadOne(const QString &nameSpace, const QString &key, const QDBusMessage &message)
    {
        if (!knowsReadOne) {
            message.setDelayedReply(true);
            QDBusConnection(connectionName)
                .send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No ReadOne here")));
            return {};
        }
        return value(nameSpace, key);
    }
    // Older portals wrap the value in a second variant.
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        return QDBusVariant(QVariant::fromValue(value(nameSpace, key)));
    }

Q_SIGNALS:
    void SettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

public:
    QString connectionName;

private:
    QDBusVariant value(const QString &nameSpace, const QString &key) const
    {
        if (nameSpace == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return QDBusVariant(scheme);
        return QDBusVariant(QString());
    }
};

struct Portal
{
    explicit Portal(const PrivateBus &bus)
        : connection(bus.connect(QStringLiteral("portal")))
    {
        settings = new FakePortalSettings(&object);
        settings->connectionName = connection.name();
        connection.registerObject(
            QStringLiteral("/org/freedesktop/portal/desktop"), &object, QDBusConnection::ExportAdaptors);
        connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    QDBusConnection connection;
    QObject object;
    FakePortalSettings *settings = nullptr;
};
} // namespace

TEST(PLAppearanceTest, ColorSchemeComesFromThePortalAndFollowsItsChanges)
{
    PrivateBus bus;
    AMPORA_SKIP_WITHOUT_TOOL(bus.isRunning(), "dbus-daemon");
    Portal portal(bus);

    PLAppearance appearance(bus.connect(QStringLiteral("ampora")));
    POLL_EXPECT_TRUE(appearance.colorScheme().has_value(), 10000);
    EXPECT_TRUE(appearance.isDarkMode());

    int changes = 0;
    QObject::connect(&appearance, &PLAppearance::darkModeChanged, &appearance, [&changes] { ++changes; });
    // The subscription reaches the bus a moment after start-up; the portal
    // repeats itself until it is heard, as a changing setting would.
    auto announce = [&portal](const char *nameSpace, uint scheme) {
        Q_EMIT portal.settings->SettingChanged(
            QLatin1String(nameSpace), QStringLiteral("color-scheme"), QDBusVariant(scheme));
    };
    EXPECT_TRUE(pollUntil([&] {
        announce("org.freedesktop.appearance", 2);
        return changes == 1;
    }));
    EXPECT_FALSE(appearance.isDarkMode());

    // Other settings are not ours.
    announce("org.gnome.desktop.interface", 1);
    announce("org.freedesktop.appearance", 2);
    QTest::qWait(50);
    EXPECT_FALSE(appearance.isDarkMode());
    announce("org.freedesktop.appearance", 1);
    POLL_EXPECT_EQ(changes, 2, 10000);
    EXPECT_TRUE(appearance.isDarkMode());
}

TEST(PLAppearanceTest, OlderPortalsAnswerThroughRead)
{
    PrivateBus bus;
    AMPORA_SKIP_WITHOUT_TOOL(bus.isRunning(), "dbus-daemon");
    Portal portal(bus);
    portal.settings->knowsReadOne = false;
    PLAppearance appearance(bus.connect(QStringLiteral("ampora")));
    POLL_EXPECT_EQ(appearance.colorScheme(), std::optional<uint>(1), 10000);
}

TEST(PLAppearanceTest, WithoutAPortalThePaletteDecides)
{
    PrivateBus bus;
    AMPORA_SKIP_WITHOUT_TOOL(bus.isRunning(), "dbus-daemon");
    PLAppearance appearance(bus.connect(QStringLiteral("ampora")));
    const QPalette original = QGuiApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QGuiApplication::setPalette(dark);
    EXPECT_TRUE(appearance.isDarkMode());
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    QGuiApplication::setPalette(light);
    EXPECT_FALSE(appearance.isDarkMode());
    QGuiApplication::setPalette(original);
    EXPECT_FALSE(PLAppearance::colorSchemeFromReply(QVariant(7u)).has_value()); // not a known value
}

#include "PLAppearanceTests.moc"
