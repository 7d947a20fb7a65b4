#include "PLPanelThemes.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace {
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A theme or a command line is small; anything larger is not one.
    return QString::fromUtf8(file.read(256 * 1024));
}

QStringList configDirs()
{
    QStringList dirs {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)};
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    dirs << xdg.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return dirs;
}

// The first value that LXQt's settings files give for a key.
QString lxqtSetting(const QString &key)
{
    // LXQt reads its settings from the user's folder, then the system's, and
    // finally the defaults it ships in /usr/share/lxqt.
    QStringList files;
    for (const QString &dir : configDirs())
        files << dir + QStringLiteral("/lxqt/lxqt.conf");
    files << QStringLiteral("/usr/share/lxqt/lxqt.conf");
    for (const QString &file : files) {
        if (!QFile::exists(file))
            continue;
        const QSettings settings(file, QSettings::IniFormat);
        const QString value = settings.value(key).toString();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString lxqtPanelStyleSheet(const QString &theme)
{
    QStringList dirs {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)};
    dirs << qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // The theme's name comes from a settings file: it must stay a folder name.
    if (theme.contains(QLatin1Char('/')) || theme.startsWith(QLatin1Char('.')))
        return {};
    for (const QString &dir : dirs) {
        const QString sheet
            = readFile(dir + QStringLiteral("/lxqt/themes/") + theme + QStringLiteral("/lxqt-panel.qss"));
        if (!sheet.isEmpty())
            return sheet;
    }
    return {};
}

std::optional<QColor> parseColor(const QString &text)
{
    static const QRegularExpression rgba(
        QStringLiteral(R"(rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*([\d.]+)\s*(%?))?\s*\))"));
    const QRegularExpressionMatch m = rgba.match(text);
    if (m.hasMatch()) {
        double alpha = 1;
        if (m.hasCaptured(4) && !m.captured(4).isEmpty()) {
            alpha = m.captured(4).toDouble();
            if (m.captured(5) == QLatin1String("%"))
                alpha /= 100;
            else if (alpha > 1)
                alpha /= 255;
        }
        QColor color(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
        return color;
    }
    const QColor named = QColor(text.trimmed());
    if (named.isValid())
        return named;
    return std::nullopt;
}
} // namespace

PLPanelThemes::Panel PLPanelThemes::panelOfProcess(uint pid)
{
    if (pid == 0)
        return Panel::Unknown;
    const QString commandLine = readFile(QStringLiteral("/proc/%1/cmdline").arg(pid));
    const QString program = commandLine.section(QChar(0), 0, 0).section(QLatin1Char('/'), -1);
    if (program == QLatin1String("lxqt-panel"))
        return Panel::Lxqt;
    // Plasma's watcher is kept by kded, its items shown by plasmashell.
    if (program == QLatin1String("kded5") || program == QLatin1String("kded6")
        || program == QLatin1String("plasmashell"))
        return Panel::Plasma;
    // Xfce runs the tray plugin in its own process, a wrapper given the plugin.
    if (program == QLatin1String("xfce4-panel") || commandLine.contains(QLatin1String("/xfce4/panel/")))
        return Panel::Xfce;
    return Panel::Unknown;
}

namespace {
// One value of a KDE configuration file ([Group] key=value lines); a null
// string when the group or key is not there. Later groups of the same name
// add to earlier ones, as KConfig reads them.
QString kdeConfigValue(const QByteArray &file, const QString &group, const QString &key)
{
    QString value;
    bool inGroup = false;
    for (const QByteArray &raw : file.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed() == key)
            value = line.mid(equals + 1).trimmed();
    }
    return value;
}

QString kdeWindowColour(const QByteArray &kdeglobals)
{
    return kdeConfigValue(kdeglobals, QStringLiteral("Colors:Window"), QStringLiteral("BackgroundNormal"));
}

// "r,g,b" as KDE writes colours; none when it is not one.
std::optional<bool> kdeColourIsDark(const QString &value)
{
    const QStringList rgb = value.split(QLatin1Char(','));
    if (rgb.size() < 3)
        return std::nullopt;
    bool ok[3] = {};
    const QColor colour(rgb.at(0).trimmed().toInt(&ok[0]), rgb.at(1).trimmed().toInt(&ok[1]),
        rgb.at(2).trimmed().toInt(&ok[2]));
    if (!ok[0] || !ok[1] || !ok[2] || !colour.isValid())
        return std::nullopt;
    return colour.lightnessF() < 0.5;
}

QByteArray readConfig(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(256 * 1024);
}
} // namespace

QStringList PLPanelThemes::plasmaSettingsFiles()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return {folder + QStringLiteral("/plasmarc"), kdeGlobalsFile()};
}

std::optional<bool> PLPanelThemes::plasmaPanelIsDark()
{
    const QStringList files = plasmaSettingsFiles();
    return plasmaPanelIsDark(readConfig(files.at(0)), readConfig(files.at(1)));
}

std::optional<bool> PLPanelThemes::plasmaPanelIsDark(const QByteArray &plasmarc, const QByteArray &kdeglobals)
{
    QString style = kdeConfigValue(plasmarc, QStringLiteral("Theme"), QStringLiteral("name"));
    if (style.isEmpty())
        style = QStringLiteral("default");
    if (style.contains(QLatin1String("dark"), Qt::CaseInsensitive))
        return true;
    if (style.contains(QLatin1String("light"), Qt::CaseInsensitive))
        return false;
    if (style != QLatin1String("default") && style != QLatin1String("breeze"))
        return std::nullopt;
    // The default style paints the panel in the colour scheme's window colour.
    const QString window = kdeWindowColour(kdeglobals);
    if (window.isEmpty())
        return false; // Breeze, light
    return kdeColourIsDark(window);
}

std::optional<bool> PLPanelThemes::kdeColorSchemeIsDark(const QByteArray &kdeglobals)
{
    const QString window = kdeWindowColour(kdeglobals);
    if (!window.isEmpty())
        return kdeColourIsDark(window);
    // Without the colours, the scheme's name; Breeze's own are known.
    const QString scheme
        = kdeConfigValue(kdeglobals, QStringLiteral("General"), QStringLiteral("ColorScheme"));
    if (scheme.contains(QLatin1String("dark"), Qt::CaseInsensitive))
        return true;
    if (scheme.startsWith(QLatin1String("Breeze"))
        || scheme.contains(QLatin1String("light"), Qt::CaseInsensitive))
        return false;
    return std::nullopt;
}

QString PLPanelThemes::kdeGlobalsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/kdeglobals");
}

std::optional<bool> PLPanelThemes::xfcePanelIsDark(const QDBusConnection &bus)
{
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(PLXfconfInterface::serviceName),
        QLatin1String(PLXfconfInterface::objectPath), QLatin1String(PLXfconfInterface::serviceName),
        QStringLiteral("GetProperty"));
    get << QStringLiteral("xfce4-panel") << QStringLiteral("/panels/dark-mode");
    // The panel that asks us to draw runs xfconfd already; it answers at once.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
    if (!value.isValid())
        return std::nullopt;
    return value.toBool();
}

std::optional<QColor> PLPanelThemes::lxqtPanelBackground(const QString &styleSheet, bool desktopIsDark)
{
    // The first rule for the panel's background widget that names a background.
    static const QRegularExpression rule(QStringLiteral(R"(LXQtPanel\s+#BackgroundWidget\s*\{([^}]*)\})"));
    static const QRegularExpression background(
        QStringLiteral(R"((?:^|[;\s])background(?:-color)?\s*:\s*([^;]+);?)"));
    auto it = rule.globalMatch(styleSheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch block = it.next();
        const QRegularExpressionMatch property = background.match(block.captured(1));
        if (!property.hasMatch())
            continue;
        const QString value = property.captured(1).trimmed();
        QColor seen;
        if (value.startsWith(QLatin1String("palette("))) {
            // A light palette has dark text and a light window, and the reverse.
            const bool dark = value.contains(QLatin1String("text")) ? !desktopIsDark : desktopIsDark;
            seen = dark ? QColor(0x30, 0x30, 0x30) : QColor(0xef, 0xef, 0xef);
        } else if (value.startsWith(QLatin1String("qlineargradient"))) {
            static const QRegularExpression stop(
                QStringLiteral(R"(stop\s*:\s*[\d.]+\s+(#[0-9a-fA-F]{3,8}|rgba?\([^)]*\)))"));
            double r = 0, g = 0, b = 0, a = 0;
            int n = 0;
            auto stops = stop.globalMatch(value);
            while (stops.hasNext()) {
                if (const std::optional<QColor> c = parseColor(stops.next().captured(1))) {
                    r += c->redF();
                    g += c->greenF();
                    b += c->blueF();
                    a += c->alphaF();
                    ++n;
                }
            }
            if (n == 0)
                return std::nullopt;
            seen = QColor::fromRgbF(float(r / n), float(g / n), float(b / n), float(a / n));
        } else if (const std::optional<QColor> c = parseColor(value)) {
            seen = *c;
        } else {
            return std::nullopt;
        }
        const float alpha = seen.alphaF();
        return QColor::fromRgbF(seen.redF() * alpha, seen.greenF() * alpha, seen.blueF() * alpha);
    }
    return std::nullopt;
}

std::optional<bool> PLPanelThemes::lxqtPanelIsDark()
{
    // LXQt's own palette, light unless its settings give a dark window colour.
    const QColor window = QColor(lxqtSetting(QStringLiteral("Palette/window_color")));
    const bool desktopIsDark = window.isValid() && window.lightnessF() < 0.5f;
    // QSettings reads an INI file's [General] section as its top level.
    const QString theme = lxqtSetting(QStringLiteral("theme"));
    if (theme.isEmpty())
        return std::nullopt;
    const std::optional<QColor> color = lxqtPanelBackground(lxqtPanelStyleSheet(theme), desktopIsDark);
    if (!color)
        return std::nullopt;
    return color->lightnessF() < 0.5f;
}

#include "moc_PLPanelThemes.cpp"
