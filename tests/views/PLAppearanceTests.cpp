#include "DesktopSession.h"
#include "FakeSettingsPortal.h"
#include "PLAppearance.h"
#include "TestTools.h"

#include <QDBusAbstractAdaptor>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>
#include <gtest/gtest.h>

#include "PollUntil.h"

TEST(PLAppearanceTest, ColorSchemeComesFromThePortalAndFollowsItsChanges)
{
    PrivateBus bus;
    AMPORA_SKIP_WITHOUT_TOOL(bus.isRunning(), "dbus-daemon");
    FakeSettingsPortal portal(bus, 1);

    PLAppearance appearance(bus.connect(QStringLiteral("ampora")));
    POLL_EXPECT_TRUE(appearance.colorScheme().has_value(), 10000);
    EXPECT_TRUE(appearance.isDarkMode());

    int changes = 0;
    QObject::connect(&appearance, &PLAppearance::darkModeChanged, &appearance, [&changes] { ++changes; });
    // The subscription reaches the bus a moment after start-up; the portal
    // repeats itself until it is heard, as a changing setting would.
    auto announce = [&portal](const char *nameSpace, uint scheme) {
        portal.announce(QLatin1String(nameSpace), scheme);
    };
    EXPECT_TRUE(pollUntil([&] {
        announce("org.freedesktop.appearance", 2);
        return changes == 1;
    }));
    EXPECT_FALSE(appearance.isDarkMode());

    // Other settings are not ours. The bus keeps the order of the
    // announcements: once the last is taken, the others were seen, and
    // only the last made a change.
    announce("org.gnome.desktop.interface", 1);
    announce("org.freedesktop.appearance", 2);
    announce("org.freedesktop.appearance", 1);
    POLL_EXPECT_EQ(changes, 2, 10000);
    EXPECT_TRUE(appearance.isDarkMode());
}

TEST(PLAppearanceTest, OlderPortalsAnswerThroughRead)
{
    PrivateBus bus;
    AMPORA_SKIP_WITHOUT_TOOL(bus.isRunning(), "dbus-daemon");
    FakeSettingsPortal portal(bus, 1);
    portal.setKnowsReadOne(false);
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
