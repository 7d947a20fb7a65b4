/*
 * Tests for the notifications preferences pane and for the helper that finds a desktop's
 * notification settings program. The fixture points the system data folders at an empty folder and
 * clears the user's sounds, so the sound menu lists only what a test writes plus the bundle's own
 * sound. Slider and check box changes go through the pane's writer, which gathers them during a
 * delay and writes them in one go. A flush, or destroying the pane, writes at once. Results are
 * checked against the on-screen controls, MWPreferences and the INI entries under
 * Notifications/<section>/<entry>.
 */
#include "APNotificationSettingsWriter.h"
#include "APNotificationsPreferencesViewController.h"
#include "MWDefaultsResource.h"
#include "MWPreferences.h"
#include "PLDesktopNotificationSettings.h"
#include "PLSound.h"
#include "PollUntil.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A sound file is listed when it is a non-empty .oga, .ogg or .wav.
void writeSound(const QString &folder, const QString &name)
{
    // Only the four bytes OggS are written, so the file is non-empty. Nothing here checks that it
    // is a playable sound.
    TestEnvironment::writeFile(folder + QLatin1Char('/') + name + QStringLiteral(".oga"), "OggS");
}

class NotificationsPane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = TestEnvironment::makeFolder(QStringLiteral("notifications")) + QStringLiteral("/Ampora.conf");
        // Only the sounds a test writes, besides the bundle's own.
        systemSounds = TestEnvironment::makeFolder(QStringLiteral("share"));
        // With XDG_DATA_DIRS set to this empty folder, no installed system sounds appear in the
        // menu.
        qputenv("XDG_DATA_DIRS", systemSounds.toUtf8());
        // User sounds left over from an earlier test would change the menu's count and indexes.
        QDir(TestEnvironment::dataHome() + QStringLiteral("/sounds")).removeRecursively();
    }

    void open(bool desktopSettings = false) { open(MWDefaultsResource::dictionary(), desktopSettings); }
    // An empty map stands for a missing defaults resource, with no built-in entries.
    // desktopSettings decides whether the pane builds the section that opens the desktop's own
    // settings.
    void open(const QVariantMap &defaultsResource, bool desktopSettings = false)
    {
        preferences
            = std::make_unique<MWPreferences>(path, MWPreferences::Access::ReadWrite, defaultsResource);
        pane = MWViewController::controller<APNotificationsPreferencesViewController>(preferences.get());
        pane->setDesktopSettingsAvailable(desktopSettings);
        // Calling view() forces the controls to be built and filled.
        pane->view();
    }

    // Reads from the file itself through the Notifications/<section>/<entry> key path, so the
    // result is what was actually written.
    QVariant storedEntry(const char *section, const char *entry) const
    {
        QSettings settings(path, QSettings::IniFormat);
        return settings.value(
            QStringLiteral("Notifications/%1/%2").arg(QLatin1String(section), QLatin1String(entry)));
    }

    QString path;
    QString systemSounds;
    std::unique_ptr<MWPreferences> preferences;
    std::unique_ptr<APNotificationsPreferencesViewController> pane;
};
} // namespace

TEST_F(NotificationsPane, SlidersSnapToTheAlertStepsAndTitleTheirCheckBoxes)
{
    open();
    // Ties go to the larger step: 3 is 2 away from both 1 and 5 and snaps to 5, 45 snaps to 50,
    // and 95 is nearer 99 than 90.
    const struct
    {
        int value;
        int snapped;
    } cases[] = {{1, 1}, {2, 1}, {3, 5}, {7, 5}, {8, 10}, {33, 30}, {37, 40}, {44, 40}, {45, 50}, {94, 90},
        {95, 99}, {99, 99}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        pane->ui.onBatteryLevelSlider->setValue(c.value);
        pane->ui.chargingLevelSlider->setValue(c.value);
        // The check box titles show the snapped value, not the raw slider value.
        EXPECT_EQ(APNotificationsPreferencesViewController::nearestBatteryValueForSlider(
                      pane->ui.onBatteryLevelSlider),
            c.snapped);
        EXPECT_EQ(pane->ui.onBatteryLevelButton->text(),
            QStringLiteral("When battery &level drops below %1%").arg(c.snapped));
        EXPECT_EQ(pane->ui.chargingLevelButton->text(),
            QStringLiteral("When &charge level reaches %1%").arg(c.snapped));
    }
}

TEST_F(NotificationsPane, ControlsShowTheStoredEntries)
{
    {
        QSettings seed(path, QSettings::IniFormat);
        seed.setValue(QStringLiteral("Notifications/Battery/level-amount"), 30);
        seed.setValue(QStringLiteral("Notifications/Battery/low-battery-enabled"), 0);
        seed.setValue(QStringLiteral("Notifications/Charging/level-enabled"), 1);
        seed.setValue(QStringLiteral("Notifications/Charging/level-amount"), 90);
    }
    open();
    EXPECT_EQ(pane->ui.onBatteryLevelSlider->value(), 30);
    EXPECT_FALSE(pane->ui.lowBatteryButton->isChecked());
    EXPECT_TRUE(pane->ui.chargingLevelButton->isChecked());
    EXPECT_EQ(pane->ui.chargingLevelButton->text(), QStringLiteral("When &charge level reaches 90%"));
    // Not seeded above, so its checked state comes from the defaults resource.
    EXPECT_TRUE(pane->ui.fullChargeButton->isChecked()) << "from the defaults resource";
    EXPECT_FALSE(pane->writer()->hasPendingChanges()) << "filling the controls writes nothing";

    // Each slider shows the value it stands for beside it.
    pane->ui.onBatteryReminderSlider->setValue(37);
    // The label beside a slider shows the snapped value, so 37 reads as 40%.
    EXPECT_EQ(pane->valueLabel(pane->ui.onBatteryReminderSlider)->text(), QStringLiteral("40%"));
    EXPECT_TRUE(pane->valueLabel(pane->ui.onBatteryReminderSlider)->isVisibleTo(pane->view()));
    EXPECT_EQ(pane->valueLabel(pane->ui.onBatteryLevelSlider)->text(), QStringLiteral("30%"));
    EXPECT_EQ(pane->valueLabel(pane->ui.chargingLevelSlider)->text(), QStringLiteral("90%"));

    // A slider is live only while its alert is on, and follows its box.
    EXPECT_TRUE(pane->ui.chargingLevelSlider->isEnabled());
    // How the on-battery box was filled is not fixed here, so the slider only has to match it.
    EXPECT_EQ(pane->ui.onBatteryLevelSlider->isEnabled(), pane->ui.onBatteryLevelButton->isChecked());
    pane->ui.chargingLevelButton->setChecked(false);
    EXPECT_FALSE(pane->ui.chargingLevelSlider->isEnabled());
    pane->ui.chargingLevelButton->setChecked(true);
    EXPECT_TRUE(pane->ui.chargingLevelSlider->isEnabled());
}

TEST_F(NotificationsPane, ChangesWithinTheDelayBecomeOneWriteHoldingThemAll)
{
    open();
    // Each write of the notification settings emits notificationsChanged once, so the spy counts
    // writes.
    QSignalSpy writes(preferences.get(), &MWPreferences::notificationsChanged);
    QElapsedTimer clock;
    clock.start();
    pane->ui.onBatteryLevelSlider->setValue(33);
    pane->ui.lowBatteryButton->setChecked(!pane->ui.lowBatteryButton->isChecked());
    pane->ui.onBatteryLevelSlider->setValue(37);
    pane->ui.fullChargeButton->setChecked(false);
    pane->ui.onBatteryLevelSlider->setValue(44);
    const bool lowBattery = pane->ui.lowBatteryButton->isChecked();
    // Five changes inside 200 ms all fall within the writer's delay. On a slow machine the test
    // stops here rather than failing on the write count.
    ASSERT_LT(clock.elapsed(), 200) << "the changes came too slowly to share one write";
    EXPECT_EQ(writes.count(), 0);

    // Up to two seconds for the single write. The extra 300 ms wait then shows that no second
    // write follows.
    ASSERT_EVENTUALLY_EQ(writes.count(), 1, 2000);
    QTest::qWait(300);
    EXPECT_EQ(writes.count(), 1);
    // The last slider value, 44, snaps to 40, and only that value reaches the file.
    EXPECT_EQ(storedEntry("Battery", "level-amount").toInt(), 40);
    EXPECT_EQ(storedEntry("Battery", "low-battery-enabled").toInt(), lowBattery ? 1 : 0);
    EXPECT_EQ(storedEntry("Charging", "fully-charged-enabled").toInt(), 0);
    // 80 comes from the defaults resource and was never touched, yet it is still present after the
    // write.
    EXPECT_EQ(storedEntry("Charging", "level-amount").toInt(), 80) << "untouched entries stay";

    // A restart reads what was written.
    pane.reset();
    preferences.reset();
    open();
    EXPECT_EQ(pane->ui.onBatteryLevelSlider->value(), 40);
    EXPECT_FALSE(pane->ui.fullChargeButton->isChecked());
}

TEST_F(NotificationsPane, APendingChangeIsWrittenWhenThePaneGoesAway)
{
    open();
    pane->ui.chargingLevelSlider->setValue(61);
    pane.reset();
    // Destroying the pane writes the pending change without waiting for the delay. 61 is stored as
    // its snapped value, 60.
    EXPECT_EQ(storedEntry("Charging", "level-amount").toInt(), 60);
}

TEST_F(NotificationsPane, AMissingSectionIsMadeOnTheFirstChange)
{
    {
        QSettings seed(path, QSettings::IniFormat);
        seed.setValue(QStringLiteral("Notifications/Other/kept"), 5);
    }
    // Without the defaults resource nothing brings the sections back.
    open(QVariantMap());
    // The Charging section is absent before the change, so the write has to create it.
    ASSERT_FALSE(preferences->notifications().contains(QStringLiteral("Charging")));
    pane->ui.fullChargeButton->setChecked(true);
    // Writes now instead of waiting for the delay.
    pane->flushPendingChanges();
    EXPECT_EQ(storedEntry("Charging", "fully-charged-enabled").toInt(), 1);
    // Sections the pane does not manage survive the write.
    EXPECT_EQ(storedEntry("Other", "kept").toInt(), 5);
}

TEST_F(NotificationsPane, TheSoundMenuSelectsTheStoredSoundAndOnlyAPickPlaysAndStoresOne)
{
    // Glass is written both as a user sound and as a system sound, so it appears twice. bell sits
    // in a theme subfolder of the system sounds.
    const QString userSounds = TestEnvironment::dataHome() + QStringLiteral("/sounds");
    writeSound(userSounds, QStringLiteral("Glass"));
    writeSound(userSounds, QStringLiteral("Ping"));
    writeSound(systemSounds + QStringLiteral("/sounds"), QStringLiteral("Glass"));
    writeSound(systemSounds + QStringLiteral("/sounds/freedesktop/stereo"), QStringLiteral("bell"));

    // stored is what the config holds, selected and index are what the menu should show. An empty
    // name means silence.
    const struct
    {
        const char *stored;
        const char *selected;
        int index;
    } cases[] = {
        // Listed twice: the last one is chosen.
        {"Glass", "Glass", 3},
        {"Ping", "Ping", 4},
        // Not there: the default sound, which the bundle carries.
        {"Gone", "Submarine", 5},
        // Chosen silence.
        {"", "None", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        QFile::remove(path);
        // This temporary QSettings is destroyed at the end of the statement, which writes the file
        // before open() reads it.
        QSettings(path, QSettings::IniFormat)
            .setValue(QStringLiteral("NotificationSoundName"), QLatin1String(c.stored));
        open();
        QComboBox *popUp = pane->ui.soundPopUpButton;
        // Six items: None, the four written sounds, and the bundle's Submarine.
        ASSERT_EQ(popUp->count(), 6);
        // None first, then the sounds by the names they read as.
        QStringList shown;
        for (int i = 0; i < popUp->count(); ++i)
            shown << popUp->itemText(i);
        EXPECT_EQ(shown,
            (QStringList {QStringLiteral("None"), QStringLiteral("Bell"), QStringLiteral("Glass"),
                QStringLiteral("Glass"), QStringLiteral("Ping"), QStringLiteral("Submarine")}));
        // The item text is the readable form and the item data keeps the sound id, so Bell is
        // shown but bell is stored.
        EXPECT_EQ(popUp->itemData(1).toString(), QStringLiteral("bell"));
        EXPECT_EQ(popUp->currentIndex(), c.index);
        EXPECT_EQ(popUp->currentText(), QLatin1String(c.selected));
        EXPECT_EQ(pane->demoSound(), nullptr) << "loading plays nothing";
        // Selecting the stored sound while loading must not write back. A missing sound still
        // reads as "Gone".
        EXPECT_EQ(preferences->soundName(), QLatin1String(c.stored)) << "and stores nothing";
        pane.reset();
    }

    open();
    pane->ui.soundPopUpButton->setCurrentIndex(1);
    // Only the activated signal counts as a pick. It plays the sound and stores its id in the same
    // step.
    Q_EMIT pane->ui.soundPopUpButton->activated(1);
    ASSERT_NE(pane->demoSound(), nullptr);
    EXPECT_EQ(pane->demoSound()->name(), QStringLiteral("bell"));
    EXPECT_EQ(preferences->soundName(), QStringLiteral("bell"));
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("NotificationSoundName")).toString(),
        QStringLiteral("bell"));

    // None stops the preview and stores silence.
    pane->ui.soundPopUpButton->setCurrentIndex(0);
    Q_EMIT pane->ui.soundPopUpButton->activated(0);
    EXPECT_EQ(pane->demoSound(), nullptr);
    EXPECT_TRUE(preferences->soundName().isEmpty());
}

TEST(NotificationsPaneSounds, IdsReadAsWords)
{
    // Hyphens and underscores become spaces and the first letter is capitalised. Names without
    // separators are left as they are.
    EXPECT_EQ(APNotificationsPreferencesViewController::readableSoundName(
                  QStringLiteral("audio-channel-rear-left")),
        QStringLiteral("Audio channel rear left"));
    EXPECT_EQ(APNotificationsPreferencesViewController::readableSoundName(QStringLiteral("trash-empty")),
        QStringLiteral("Trash empty"));
    EXPECT_EQ(APNotificationsPreferencesViewController::readableSoundName(QStringLiteral("dialog_warning")),
        QStringLiteral("Dialog warning"));
    EXPECT_EQ(APNotificationsPreferencesViewController::readableSoundName(QStringLiteral("Submarine")),
        QStringLiteral("Submarine"));
}

TEST_F(NotificationsPane, ASoundThatVanishedIsNotStored)
{
    const QString userSounds = TestEnvironment::dataHome() + QStringLiteral("/sounds");
    writeSound(userSounds, QStringLiteral("Ping"));
    open();
    const int ping = pane->ui.soundPopUpButton->findText(QStringLiteral("Ping"));
    ASSERT_GE(ping, 0);
    // The file is gone before the pick, so the pane cannot play it.
    QFile::remove(userSounds + QStringLiteral("/Ping.oga"));
    Q_EMIT pane->ui.soundPopUpButton->activated(ping);
    // A pick of a vanished sound stores the default name instead, and starts no preview.
    EXPECT_EQ(preferences->soundName(), QStringLiteral("Submarine"));
    EXPECT_EQ(pane->demoSound(), nullptr);
}

TEST_F(NotificationsPane, TheDesktopSettingsSectionIsThereOnlyWhereTheyCanBeOpened)
{
    open(true);
    ASSERT_NE(pane->ui.systemPrefContainerView, nullptr);
    // The section's height is measured while it is present, to compare with the pane without it.
    const int withSection = pane->view()->sizeHint().height();
    pane.reset();
    open(false);
    EXPECT_EQ(pane->ui.systemPrefContainerView, nullptr);
    // Without the section, the pointer is null and the pane is more than 20 pixels shorter, so no
    // empty space is left behind.
    EXPECT_LT(pane->view()->sizeHint().height(), withSection - 20);
}

TEST(DesktopNotificationSettingsTest, OnlyTheDesktopsOwnProgramFromTheFixedListIsUsed)
{
    const QString bin = TestEnvironment::makeFolder(QStringLiteral("bin"));
    // sh is also made executable, so a desktop without an entry cannot get some arbitrary program
    // just because it is in the folder.
    for (const char *program : {"gnome-control-center", "xfce4-notifyd-config", "kcmshell5", "sh"}) {
        const QString file = bin + QLatin1Char('/') + QLatin1String(program);
        TestEnvironment::writeFile(file, "#!/bin/sh\n");
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const struct
    {
        QStringList desktops;
        const char *program;
        QStringList arguments;
    } cases[] = {
        {{QStringLiteral("GNOME")}, "gnome-control-center", {QStringLiteral("notifications")}},
        {{QStringLiteral("ubuntu"), QStringLiteral("GNOME")}, "gnome-control-center",
            {QStringLiteral("notifications")}},
        {{QStringLiteral("XFCE")}, "xfce4-notifyd-config", {}},
        // Plasma's newer programs are missing here; the older one serves.
        {{QStringLiteral("KDE")}, "kcmshell5", {QStringLiteral("kcm_notifications")}},
        {{QStringLiteral("LXQt")}, nullptr, {}},
        {{QStringLiteral("openbox")}, nullptr, {}},
        {{}, nullptr, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.desktops.join(u':')));
        // Searches only the given folder. Desktop names are tried in list order, so ubuntu, which
        // has no entry, falls through to GNOME.
        const auto command = PLDesktopNotificationSettings::commandFor(c.desktops, {bin});
        if (!c.program) {
            EXPECT_FALSE(command.has_value());
            continue;
        }
        ASSERT_TRUE(command.has_value());
        // The result holds the full path of the program found in the folder, not the bare name.
        EXPECT_EQ(command->program, bin + QLatin1Char('/') + QLatin1String(c.program));
        EXPECT_EQ(command->arguments, c.arguments);
    }
}

TEST(DesktopNotificationSettingsTest, OpeningStartsTheProgramDirectly)
{
    const QString bin = TestEnvironment::makeFolder(QStringLiteral("bin"));
    const QString marker = bin + QStringLiteral("/ran");
    const QString program = bin + QStringLiteral("/xfce4-notifyd-config");
    // The script writes its arguments to the marker file, which proves it ran.
    TestEnvironment::writeFile(
        program, QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(marker).toUtf8());
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    // PATH holds only the test folder, so open() can find nothing but this script.
    qputenv("PATH", bin.toUtf8());
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    EXPECT_TRUE(PLDesktopNotificationSettings::open());
    qputenv("XDG_CURRENT_DESKTOP", "openbox");
    // openbox has no program in the list, so settings are not offered there.
    EXPECT_FALSE(PLDesktopNotificationSettings::isAvailable());
    // Put back before the wait, so later tests see the original environment even if the poll
    // fails.
    qputenv("PATH", path);
    qputenv("XDG_CURRENT_DESKTOP", desktop);
    // The program runs as its own process and may finish after open() returns, so the marker is
    // polled for up to five seconds.
    EXPECT_TRUE(pollUntil([&] { return QFile::exists(marker); }, 5000));
}
