/*
 * Keeps the program's login item as an XDG autostart desktop entry. shared() hands out a
 * process-wide PLXdgAutostart unless setShared installed a replacement. setEnabled writes or
 * removes the entry, and writeEntry assembles it through entryContents and quotedExec and replaces
 * the file atomically. renew rewrites an enabled entry whose bytes no longer match the current
 * helper path, and isEnabled reads the entry's switches back.
 */
#include "PLXdgAutostart.h"

#include "PLBundle.h"
#include "PLLogCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <algorithm>

namespace {
// Not owned; null means shared() returns the built-in instance.
PLLoginItems *g_override = nullptr;

bool isSafeIdentifier(const QString &identifier)
{
    // A letter or digit first, then also '.', '_' and '-': no '/', so the entry stays inside the
    // autostart directory, and ".." or "-x" are refused.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    return pattern.match(identifier).hasMatch();
}

// Desktop-entry Exec quoting, in the Desktop Entry format's two layers: the path in double
// quotes with the characters reserved inside quotes escaped and "%"
// doubled; then the value escaped as every string value is, so that each
// backslash of the quoting is written twice.
QString quotedExec(const QString &path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Doubling '%' keeps launchers from reading field codes such as %f in the path.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    QString value;
    for (const QChar c : quoted)
        value += c == QLatin1Char('\\') ? QStringLiteral("\\\\") : QString(c);
    return value;
}

// A line break (or any control character) cannot stand in an Exec line
// that every launcher reads alike: such a path gets no entry at all.
bool hasControlCharacter(const QString &path)
{
    return std::any_of(
        path.cbegin(), path.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The path for a log line, its control characters shown as \xNN.
QString printable(const QString &path)
{
    QString text;
    for (const QChar c : path)
        text += c.category() == QChar::Other_Control
            ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
            : QString(c);
    return text;
}
} // namespace

PLLoginItems *PLLoginItems::shared()
{
    static PLXdgAutostart real;
    return g_override ? g_override : &real;
}

void PLLoginItems::setShared(PLLoginItems *items)
{
    g_override = items;
}

QString PLXdgAutostart::autostartDirectory()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require.
    if (configHome.isEmpty() || !QDir::isAbsolutePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return configHome + QStringLiteral("/autostart");
}

QString PLXdgAutostart::entryPath(const QString &identifier)
{
    return autostartDirectory() + QLatin1Char('/') + identifier + QStringLiteral(".desktop");
}

QByteArray PLXdgAutostart::entryContents(const QString &executable)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Ampora\n");
    text += QStringLiteral("Comment=Starts the Ampora battery monitor at login\n");
    text += QStringLiteral("Exec=") + quotedExec(executable) + QLatin1Char('\n');
    text += QStringLiteral("Icon=org.ampora.Ampora\n");
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("NoDisplay=true\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

namespace {
QString currentHelper()
{
    return QFileInfo(PLBundle::helperExecutablePath()).absoluteFilePath();
}
} // namespace

bool PLXdgAutostart::setEnabled(const QString &identifier, bool enabled)
{
    if (!isSafeIdentifier(identifier))
        return false;
    const QString path = entryPath(identifier);
    if (!enabled) {
        QFile file(path);
        // Switching off an entry that does not exist counts as success.
        return !file.exists() || file.remove();
    }
    return writeEntry(identifier, currentHelper());
}

bool PLXdgAutostart::writeEntry(const QString &identifier, const QString &executable)
{
    if (!isSafeIdentifier(identifier))
        return false;
    const QString path = entryPath(identifier);
    if (hasControlCharacter(executable)) {
        qCWarning(lcSettings).noquote()
            << QStringLiteral("Could not write the autostart entry %1: the path %2 holds a line break "
                              "or another control character")
                   .arg(path, printable(executable));
        return false;
    }
    // Creates any missing parent directories; an existing directory is fine.
    if (!QDir().mkpath(autostartDirectory()))
        return false;
    // QSaveFile writes beside the target and only commit() replaces it, so a failed write leaves
    // the old entry whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entryContents(executable));
    return file.commit();
}

bool PLXdgAutostart::renew(const QString &identifier)
{
    // Absent entries and entries the desktop switched off are left alone; only an entry that is on
    // gets refreshed.
    if (isEnabled(identifier) != true)
        return true;
    const QByteArray current = entryContents(currentHelper());
    QFile entry(entryPath(identifier));
    // An unchanged file is not rewritten; a helper that moved gives different Exec bytes and so a
    // rewrite.
    if (entry.open(QIODevice::ReadOnly) && entry.readAll() == current)
        return true;
    // Closed before setEnabled replaces the file.
    entry.close();
    return setEnabled(identifier, true);
}

std::optional<bool> PLXdgAutostart::isEnabled(const QString &identifier) const
{
    if (!isSafeIdentifier(identifier))
        return false;
    const QString path = entryPath(identifier);
    if (!QFileInfo(path).isFile())
        return false;
    // Desktops switch an entry off by marking it rather than deleting it.
    QSettings entry(path, QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    // Only the exact texts "true" and "false" switch the entry off; any other value, or none,
    // leaves it on.
    const bool hidden = entry.value(QStringLiteral("Hidden")).toString() == QLatin1String("true");
    const bool gnomeOff
        = entry.value(QStringLiteral("X-GNOME-Autostart-enabled")).toString() == QLatin1String("false");
    return !hidden && !gnomeOff;
}
