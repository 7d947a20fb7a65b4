/*
 * Keeps one temporary folder for the whole program in a function-local static, and points HOME,
 * the XDG folders and the runtime folder at subfolders of it. The other helpers build their paths
 * inside it. The folder is deleted when the static is destroyed at program exit, and installing
 * again replaces it, which deletes the previous one.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> &homeDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

void TestEnvironment::installPrivateHome()
{
    homeDir() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ampora-test-XXXXXX"));
    const QString root = homeDir()->path();
    QDir().mkpath(root + QStringLiteral("/config"));
    QDir().mkpath(root + QStringLiteral("/data"));
    QDir().mkpath(root + QStringLiteral("/Documents"));
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (root + QStringLiteral("/Documents")).toUtf8());
    // Lock files and sockets of the programs a test starts stay private too.
    const QString runtime = root + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // Limits the runtime folder to its owner (0700), as the XDG base directory spec requires of
    // that folder.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
}

QString TestEnvironment::home()
{
    // Empty until installPrivateHome has run.
    return homeDir() ? homeDir()->path() : QString();
}

QString TestEnvironment::configHome()
{
    return home() + QStringLiteral("/config");
}

QString TestEnvironment::dataHome()
{
    return home() + QStringLiteral("/data");
}

QString TestEnvironment::makeFolder(const QString &prefix)
{
    // Id128 gives 32 hex digits without braces or dashes, and the first 12 are kept, e.g.
    // power_supply- followed by 12 hex digits.
    const QString path = home() + QLatin1Char('/') + prefix + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QDir().mkpath(path);
    return path;
}

bool TestEnvironment::writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // True only when the file opened and every byte was written.
    return file.write(contents) == contents.size();
}

QByteArray TestEnvironment::readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
