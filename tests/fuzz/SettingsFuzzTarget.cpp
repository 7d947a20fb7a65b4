// A settings file of any content, loaded the way the app loads it (it may
// keep a damaged file aside and start afresh) and the way print-and-exit
// commands load it (read only). Whatever the file holds, every setting
// reads as a value, and what the app writes back reads back the same.
//
// An input whose first line is "@fifo", "@devzero", "@dir" or "@huge" puts a
// FIFO, a link to /dev/zero, a folder or the rest of the input grown to
// 64 MB (sparse) at the settings path instead, both at start and once more
// while the app runs: every load comes back, with the defaults.

#include "FuzzCheck.h"
#include "MWPreferences.h"
#include "PLSystemLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {
std::unique_ptr<QTemporaryDir> g_home;
QString g_folder;
quint64 g_files = 0;
QStringList g_logLines;

QVariantMap readAll(const MWPreferences &preferences)
{
    QVariantMap values;
    const QMetaObject *meta = preferences.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        values.insert(QString::fromLatin1(property.name()), property.read(&preferences));
    }
    const double threshold = preferences.wearThresholdPercent();
    fuzzCheck(threshold > 0 && threshold <= 100, "the wear threshold is a percentage");
    values.insert(QStringLiteral("wearThresholdPercent"), threshold);
    return values;
}

// Qt keeps the files it parsed, by name, for the life of the process: each
// load gets a file of its own, so that each one parses what it is given.
QString freshFile(const QByteArray &contents)
{
    const QString path = QStringLiteral("%1/Ampora-%2.conf").arg(g_folder).arg(++g_files);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(contents);
    return path;
}

enum class Thing { File, Fifo, DevZero, Folder, Huge };

// The input's first line may name something other than a file.
Thing thingOf(QByteArray &contents)
{
    const struct
    {
        const char *line;
        Thing thing;
    } things[] = {{"@fifo\n", Thing::Fifo}, {"@devzero\n", Thing::DevZero}, {"@dir\n", Thing::Folder},
        {"@huge\n", Thing::Huge}};
    for (const auto &t : things)
        if (contents.startsWith(t.line)) {
            contents.remove(0, qsizetype(std::strlen(t.line)));
            return t.thing;
        }
    return Thing::File;
}

// Puts the thing at `path`, which does not exist yet.
void place(Thing thing, const QString &path, const QByteArray &contents)
{
    const QByteArray native = QFile::encodeName(path);
    switch (thing) {
    case Thing::File:
    case Thing::Huge: {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(contents);
        if (thing == Thing::Huge)
            file.resize(qint64(64) << 20);
        break;
    }
    case Thing::Fifo:
        if (::mkfifo(native.constData(), 0600) != 0)
            std::abort();
        break;
    case Thing::DevZero:
        if (!QFile::link(QStringLiteral("/dev/zero"), path))
            std::abort();
        break;
    case Thing::Folder:
        if (!QDir().mkdir(path))
            std::abort();
        break;
    }
}

QString freshPath()
{
    return QStringLiteral("%1/Ampora-%2.conf").arg(g_folder).arg(++g_files);
}

void removeFiles()
{
    QDir folder(g_folder);
    for (const QString &name :
        folder.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!folder.remove(name))
            QDir(folder.filePath(name)).removeRecursively();
}

void checkSame(const QVariantMap &first, const QVariantMap &second, const QString &key, const char *what)
{
    if (first.value(key) != second.value(key)) {
        std::fprintf(stderr, "%s: %s against %s\n%s\n", qPrintable(key),
            qPrintable(first.value(key).toString()), qPrintable(second.value(key).toString()),
            qPrintable(g_logLines.join(QLatin1Char('\n'))));
    }
    fuzzCheck(first.value(key) == second.value(key), what);
}

void checkLog()
{
    for (const QString &line : std::as_const(g_logLines))
        for (const QChar c : line)
            fuzzCheck(c.unicode() >= 0x20 && c.unicode() != 0x7f, "log lines hold no control characters");
    g_logLines.clear();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Each save of the settings syncs the file to disk; in memory a sync
    // costs nothing, so thousands of inputs take seconds, not minutes.
    const QString memory = QStringLiteral("/dev/shm");
    const bool inMemory = QFileInfo(memory).isDir() && QFileInfo(memory).isWritable();
    g_home = std::make_unique<QTemporaryDir>(
        (inMemory ? memory : QDir::tempPath()) + QStringLiteral("/ampora-fuzz-settings-XXXXXX"));
    if (!g_home->isValid())
        std::abort();
    // The login item and anything else the store may touch stay in here.
    qputenv("HOME", QFile::encodeName(g_home->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(g_home->filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(g_home->filePath(QStringLiteral("data"))));
    g_folder = g_home->filePath(QStringLiteral("settings"));
    QDir().mkpath(g_folder);
    // Lives until the end: Qt's own globals are gone before static objects.
    new QCoreApplication(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    mw_setLogToStandardError(false);
    mw_setLogSink([](const MWLogRecord &record) { g_logLines.append(record.line); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    removeFiles();
    QByteArray contents(reinterpret_cast<const char *>(data), qsizetype(size));
    const Thing thing = thingOf(contents);

    QVariantMap readOnly;
    {
        const QString path = freshPath();
        place(thing, path, contents);
        const MWPreferences preferences(path, MWPreferences::Access::ReadOnly);
        readOnly = readAll(preferences);
    }
    QVariantMap written;
    QString writtenPath;
    {
        // The app's own load, then changes the way the windows make them.
        writtenPath = freshPath();
        place(thing, writtenPath, contents);
        MWPreferences preferences(writtenPath);
        if (thing != Thing::File) {
            const MWPreferences defaults(freshPath(), MWPreferences::Access::ReadOnly);
            fuzzCheck(preferences.redIcon() == defaults.redIcon()
                    && preferences.isDocked() == defaults.isDocked()
                    && preferences.showTimeInMenuBar() == defaults.showTimeInMenuBar(),
                "something else than a file gives the defaults");
            fuzzCheck(QFileInfo(writtenPath).isFile() || !QFileInfo::exists(writtenPath),
                "nothing else than a file is left at the settings path");
        }
        const QVariantMap loaded = readAll(preferences);
        for (const QString &key : {QStringLiteral("isDocked"), QStringLiteral("usePercentages")})
            checkSame(loaded, readOnly, key, "a read-only load reads what the app reads");
        QVariantMap notifications = preferences.notifications();
        QVariantMap battery = notifications.value(QStringLiteral("Battery")).toMap();
        battery.insert(QStringLiteral("level-amount"), 30);
        notifications.insert(QStringLiteral("Battery"), battery);
        preferences.setNotifications(notifications);
        preferences.setUndockedFrame(preferences.undockedFrame() + QStringLiteral(" 1"));
        preferences.setRedIcon(!preferences.redIcon());
        written = readAll(preferences);
        if (thing != Thing::File) {
            // Replaced while the app runs: the next change is not saved, and
            // nothing waits on the thing now at the path.
            const QString aside = writtenPath + QStringLiteral(".saved");
            if (!QFile::rename(writtenPath, aside))
                std::abort();
            place(thing, writtenPath, contents);
            preferences.setShowTimeInMenuBar(!preferences.showTimeInMenuBar());
            QDir(writtenPath).removeRecursively();
            QFile::remove(writtenPath);
            if (!QFile::rename(aside, writtenPath))
                std::abort();
        }
    }
    {
        QFile file(writtenPath);
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        const MWPreferences preferences(freshFile(file.readAll()), MWPreferences::Access::ReadOnly);
        const QVariantMap reread = readAll(preferences);
        for (const QString &key : {QStringLiteral("undockedFrame"), QStringLiteral("redIcon"),
                 QStringLiteral("isDocked"), QStringLiteral("usePercentages")})
            checkSame(reread, written, key, "what the app writes reads back the same");
        const QVariant level = reread.value(QStringLiteral("notifications"))
                                   .toMap()
                                   .value(QStringLiteral("Battery"))
                                   .toMap()
                                   .value(QStringLiteral("level-amount"));
        fuzzCheck(level == QVariant(qlonglong(30)), "a notification setting reads back the same");
    }
    checkLog();
    return 0;
}
