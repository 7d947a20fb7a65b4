#include "PLXdgAutostart.h"

#include "PLBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>

namespace {
PLLoginItems *g_override = nullptr;

bool isSafeIdentifier(const QString &identifier)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    return pattern.match(identifier).hasMatch();
}

// Desktop-entry Exec quoting: the path in double quotes, with the
// characters that desktop entries reserve escaped.
QString quotedExec(const QString &path)
{
    QString escaped;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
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
        return !file.exists() || file.remove();
    }
    if (!QDir().mkpath(autostartDirectory()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entryContents(currentHelper()));
    return file.commit();
}

bool PLXdgAutostart::renew(const QString &identifier)
{
    if (isEnabled(identifier) != true)
        return true;
    const QByteArray current = entryContents(currentHelper());
    QFile entry(entryPath(identifier));
    if (entry.open(QIODevice::ReadOnly) && entry.readAll() == current)
        return true;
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
    const bool hidden = entry.value(QStringLiteral("Hidden")).toString() == QLatin1String("true");
    const bool gnomeOff
        = entry.value(QStringLiteral("X-GNOME-Autostart-enabled")).toString() == QLatin1String("false");
    return !hidden && !gnomeOff;
}
