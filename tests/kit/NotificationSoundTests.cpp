/*
 * Tests how sounds are found and played. Names are listed from the user data folder
 * (XDG_DATA_HOME) and system data folders (XDG_DATA_DIRS), a name is resolved to a file, and
 * playing without an audio device logs one line. The SoundFolders fixture points both variables at
 * new folders filled with sounds, a theme and decoys, and restores them in TearDown. Standalone
 * tests cover the bundled Submarine sound and playback.
 */
#include "LogCapture.h"
#include "PLBundle.h"
#include "PLSound.h"
#include "PLSystemSounds.h"
#include "TestEnvironment.h"
#include "TestTools.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// Sound folders of our own: a user folder and one system data folder, each
// with top-level sounds and a theme, plus files that are not sounds.
class SoundFolders : public ::testing::Test
{
protected:
    // Decoys that must never be listed: a text file, index.theme, a zero-byte .oga, and Hidden.oga
    // two folders below sounds, outside any theme/stereo layout.
    void SetUp() override
    {
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        m_oldDataDirs = qgetenv("XDG_DATA_DIRS");
        userData = TestEnvironment::makeFolder(QStringLiteral("user-data"));
        systemData = TestEnvironment::makeFolder(QStringLiteral("system-data"));
        qputenv("XDG_DATA_HOME", userData.toUtf8());
        // Nothing is written under the relative entry after the system folder.
        qputenv("XDG_DATA_DIRS", (systemData + QStringLiteral(":relative/ignored")).toUtf8());

        // Every fake sound is a copy of the bundled Submarine file, so each one loads; the listing
        // test asserts the copy is not empty.
        const QByteArray sound = soundBytes();
        write(userData + QStringLiteral("/sounds/Zeta.oga"), sound);
        write(userData + QStringLiteral("/sounds/mytheme/stereo/Alpha.wav"), sound);
        write(userData + QStringLiteral("/sounds/mytheme/stereo/bell.oga"), sound);
        write(systemData + QStringLiteral("/sounds/freedesktop/stereo/bell.oga"), sound);
        write(systemData + QStringLiteral("/sounds/freedesktop/stereo/Beta.ogg"), sound);
        write(systemData + QStringLiteral("/sounds/freedesktop/index.theme"), "[Sound Theme]\n");
        write(systemData + QStringLiteral("/sounds/readme.txt"), "not a sound");
        write(systemData + QStringLiteral("/sounds/Empty.oga"), QByteArray());
        write(systemData + QStringLiteral("/sounds/deep/er/Hidden.oga"), sound);
    }

    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_oldDataHome);
        qputenv("XDG_DATA_DIRS", m_oldDataDirs);
    }

    static QByteArray soundBytes()
    {
        QFile file(PLBundle::resourcesDirectory() + QStringLiteral("/Sounds/Submarine.oga"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A failed ASSERT ends only this helper; SetUp carries on, but the test is marked failed.
    static void write(const QString &path, const QByteArray &bytes)
    {
        ASSERT_TRUE(TestEnvironment::writeFile(path, bytes)) << qPrintable(path);
    }

    QString userData;
    QString systemData;

private:
    QByteArray m_oldDataHome;
    QByteArray m_oldDataDirs;
};
} // namespace

// "OggS" is the Ogg page signature. The file must also stay under 64 KiB and be what soundNamed
// returns for "Submarine".
TEST(NotificationSound, SubmarineIsOursAndShort)
{
    const QString path = PLBundle::resourcesDirectory() + QStringLiteral("/Sounds/Submarine.oga");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    EXPECT_TRUE(file.read(4) == "OggS");
    EXPECT_LT(QFileInfo(path).size(), 64 * 1024);
    const std::shared_ptr<PLSound> sound = PLSound::soundNamed(QStringLiteral("Submarine"));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->path(), path);
}

// Sorting is case-sensitive, so capitals come first. bell appears twice, once per folder.
// Submarine is never written to either folder, so it comes from the bundle and is listed as a
// system sound.
TEST_F(SoundFolders, ListsLoadableNamesSortedWithDuplicates)
{
    ASSERT_FALSE(soundBytes().isEmpty());
    EXPECT_EQ(mw_allSoundsArray(),
        (QStringList {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Submarine"),
            QStringLiteral("Zeta"), QStringLiteral("bell"), QStringLiteral("bell")}));
    EXPECT_EQ(mw_userSoundsArray(),
        (QStringList {QStringLiteral("Alpha"), QStringLiteral("Zeta"), QStringLiteral("bell")}));
    EXPECT_EQ(mw_systemSoundsArray(),
        (QStringList {QStringLiteral("Beta"), QStringLiteral("Submarine"), QStringLiteral("bell")}));
}

// A name is found only exactly as listed. Extensions, theme-relative, parent and absolute paths,
// decoy files and other cases all give null.
TEST_F(SoundFolders, FindsListedNamesOnly)
{
    // The user's own sound wins over the system's of the same name.
    const std::shared_ptr<PLSound> bell = PLSound::soundNamed(QStringLiteral("bell"));
    ASSERT_NE(bell, nullptr);
    EXPECT_EQ(bell->path(), userData + QStringLiteral("/sounds/mytheme/stereo/bell.oga"));
    EXPECT_EQ(bell->name(), QStringLiteral("bell"));
    ASSERT_NE(PLSound::soundNamed(QStringLiteral("Beta")), nullptr);

    const QString notListed[] = {
        QString(),
        QStringLiteral("bell.oga"),
        QStringLiteral("freedesktop/stereo/bell"),
        QStringLiteral("../sounds/Zeta"),
        systemData + QStringLiteral("/sounds/freedesktop/stereo/bell"),
        QStringLiteral("readme"),
        QStringLiteral("Empty"),
        QStringLiteral("Hidden"),
        QStringLiteral("index"),
        QStringLiteral("BELL"),
    };
    for (const QString &name : notListed)
        EXPECT_EQ(PLSound::soundNamed(name), nullptr) << qPrintable(name);
}

// Runs only where the freedesktop sound theme is installed; TearDown restores XDG_DATA_DIRS
// afterwards.
TEST_F(SoundFolders, ThemeFoldersOfTheSystemAreSearched)
{
    AMPORA_SKIP_WITHOUT_TOOL(
        QFileInfo::exists(QStringLiteral("/usr/share/sounds/freedesktop/stereo/bell.oga")),
        "sound-theme-freedesktop");
    qputenv("XDG_DATA_DIRS", "/usr/share");
    EXPECT_TRUE(mw_allSoundsArray().contains(QStringLiteral("complete")));
    const std::shared_ptr<PLSound> complete = PLSound::soundNamed(QStringLiteral("complete"));
    ASSERT_NE(complete, nullptr);
    EXPECT_EQ(complete->path(), QStringLiteral("/usr/share/sounds/freedesktop/stereo/complete.oga"));
}

// An empty runtime folder and no PULSE_SERVER leave no sound server to reach; a machine that still
// reports output is skipped. play must fail with exactly one log line, and stop after that failure
// must log nothing.
TEST(NotificationSound, WithoutAnAudioDeviceOneLineAndNoSound)
{
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldPulse = qgetenv("PULSE_SERVER");
    qputenv("XDG_RUNTIME_DIR", TestEnvironment::makeFolder(QStringLiteral("runtime")).toUtf8());
    qunsetenv("PULSE_SERVER");
    if (PLSound::hasAudioOutput()) {
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        GTEST_SKIP() << "this machine has a sound card";
    }
    const std::shared_ptr<PLSound> sound = PLSound::soundNamed(QStringLiteral("Submarine"));
    ASSERT_NE(sound, nullptr);
    LogCapture log;
    EXPECT_FALSE(sound->play());
    sound->stop();
    EXPECT_EQ(log.lines(), QStringList {QStringLiteral("Could not play sound Submarine: no audio output")});
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    if (!oldPulse.isEmpty())
        qputenv("PULSE_SERVER", oldPulse);
}
