/*
 * Decides whether the desktop is in dark mode and emits darkModeChanged() when the answer flips.
 * Sources are tried in order: the portal's color-scheme (1 dark, 2 light), KDE's colour scheme,
 * XSettings, the GTK settings.ini files, then the application palette. They are read at
 * construction and again on file changes, XSettings changes, portal registration, the portal's
 * SettingChanged signal and palette change events. Every path ends in setColorScheme(), which
 * recomputes the answer and compares it with m_lastDark. The portal is read asynchronously, with
 * ReadOne first and Read as the fallback.
 */
#include "PLAppearance.h"

#include "PLPanelSettingsWatcher.h"
#include "PLPanelThemes.h"
#include "PLPortalSettings.h"
#include "PLSharedInstance.h"
#include "PLXSettings.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QStandardPaths>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
} // namespace

PLAppearance *PLAppearance::sharedInstance()
{
    return PLSharedInstance<PLAppearance>::current();
}

PLAppearance::PLAppearance(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    // XSettings is used only in a GUI application.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_xsettings = std::make_unique<PLXSettings>();
        connect(m_xsettings.get(), &PLXSettings::changed, this, [this] { setColorScheme(m_colorScheme); });
    }
    // gtk-4.0 is tried before gtk-3.0, and at most 64 KiB of each file is read.
    for (const char *version : {"gtk-4.0", "gtk-3.0"}) {
        QFile ini(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
            + QLatin1String(version) + QStringLiteral("/settings.ini"));
        if (ini.open(QIODevice::ReadOnly)) {
            m_gtkSettingsDark = PLXSettings::gtkSettingsAreDark(ini.read(64 * 1024));
            if (m_gtkSettingsDark)
                break;
        }
    }
    if (isKdeDesktop()) {
        m_kdeGlobals
            = std::make_unique<PLPanelSettingsWatcher>(QStringList {PLPanelThemes::kdeGlobalsFile()});
        connect(m_kdeGlobals.get(), &PLPanelSettingsWatcher::changed, this, [this] {
            readKdeColorScheme();
            setColorScheme(m_colorScheme);
        });
        readKdeColorScheme();
    }
    // The baseline is taken after the local sources are read, so their first values raise no
    // signal. The portal's reply arrives later and can raise one.
    m_lastDark = isDarkMode();
    if (m_bus.isConnected()) {
        // A portal that starts (or starts again) later is read afresh.
        m_portalWatcher = std::make_unique<QDBusServiceWatcher>(
            portalService, m_bus, QDBusServiceWatcher::WatchForRegistration);
        connect(m_portalWatcher.get(), &QDBusServiceWatcher::serviceRegistered, this,
            [this] { readColorScheme(true); });
        // The first read tries ReadOne, and the reply handler falls back to Read.
        readColorScheme(true);
    }
    // Installed on the application so that eventFilter() sees palette changes.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

bool PLAppearance::eventFilter(QObject *watched, QEvent *event)
{
    // Without a portal preference the palette decides, so a new palette may
    // change the answer.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        setColorScheme(m_colorScheme);
    return QObject::eventFilter(watched, event);
}

PLAppearance::~PLAppearance() = default;

bool PLAppearance::isKdeDesktop()
{
    // XDG_CURRENT_DESKTOP is a colon-separated list, and any entry equal to "KDE" in any case
    // counts.
    const QList<QByteArray> desktops = qgetenv("XDG_CURRENT_DESKTOP").split(':');
    for (const QByteArray &desktop : desktops)
        if (desktop.trimmed().compare("KDE", Qt::CaseInsensitive) == 0)
            return true;
    return qgetenv("KDE_FULL_SESSION") == "true";
}

void PLAppearance::readKdeColorScheme()
{
    QFile file(PLPanelThemes::kdeGlobalsFile());
    // An unreadable file leaves no answer, so desktopThemeIsDark() moves on to the next source.
    m_kdeColorsDark = file.open(QIODevice::ReadOnly)
        ? PLPanelThemes::kdeColorSchemeIsDark(file.read(256 * 1024))
        : std::nullopt;
}

// Unwraps up to three nested variants, then accepts only the portal's values 0, 1 and 2; any other
// value or a non-number gives none. For example, Read answering v(v(uint 1)) unwraps twice to 1.
std::optional<uint> PLAppearance::colorSchemeFromReply(const QVariant &value)
{
    QVariant inner = value;
    // Read() answers v holding v; ReadOne() answers v.
    for (int depth = 0; depth < 3; ++depth) {
        // A variant may arrive as a QDBusVariant or still as an undemarshalled QDBusArgument, and
        // each needs its own unwrapping.
        if (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>())
            inner = inner.value<QDBusVariant>().variant();
        else if (inner.userType() == qMetaTypeId<QDBusArgument>()) {
            const QDBusArgument argument = inner.value<QDBusArgument>();
            if (argument.currentType() != QDBusArgument::VariantType)
                break;
            inner = qdbus_cast<QDBusVariant>(argument).variant();
        } else
            break;
    }
    bool ok = false;
    const uint scheme = inner.toUInt(&ok);
    if (!ok || scheme > 2)
        return std::nullopt;
    return scheme;
}

void PLAppearance::readColorScheme(bool useReadOne)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
        useReadOne ? QStringLiteral("ReadOne") : QStringLiteral("Read"));
    call << appearanceNamespace << colorSchemeKey;
    // The watcher is parented to this object and deleted after its reply is handled.
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(
        pending, &QDBusPendingCallWatcher::finished, this, [this, useReadOne](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            const QDBusPendingReply<QDBusVariant> reply = *w;
            // Any other error keeps the current scheme unchanged.
            if (reply.isError()) {
                // Portals before ReadOne only know Read.
                if (useReadOne && reply.error().type() == QDBusError::UnknownMethod)
                    readColorScheme(false);
                return;
            }
            // Only after a successful read does this subscribe to changes, using the portal's
            // current unique owner.
            listenTo(m_bus.interface() ? m_bus.interface()->serviceOwner(portalService).value() : QString());
            setColorScheme(colorSchemeFromReply(QVariant::fromValue(reply.value())));
        });
}

void PLAppearance::listenTo(const QString &portalOwner)
{
    // Subscribed by the portal's unique name, the sender the bus stamps on
    // its signals: Qt's tracking of a well-known name's owner can miss a
    // portal that appeared just before, and then drops every signal.
    if (portalOwner.isEmpty() || (m_settings && m_settings->service() == portalOwner))
        return;
    // Replacing the object drops the subscription to a previous owner.
    m_settings = std::make_unique<PLPortalSettings>(portalOwner, m_bus);
    connect(m_settings.get(), &PLPortalSettings::SettingChanged, this, &PLAppearance::settingChanged);
}

void PLAppearance::settingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    if (nameSpace != appearanceNamespace || key != colorSchemeKey)
        return;
    setColorScheme(colorSchemeFromReply(QVariant::fromValue(value)));
}

// Also called with the unchanged m_colorScheme after other sources change, only to recompute and
// compare.
void PLAppearance::setColorScheme(std::optional<uint> scheme)
{
    m_colorScheme = scheme;
    const bool dark = isDarkMode();
    if (dark != m_lastDark) {
        m_lastDark = dark;
        Q_EMIT darkModeChanged();
    }
}

bool PLAppearance::isDarkMode() const
{
    if (m_colorScheme == 1u)
        return true;
    // A value of 0 or none falls through to the desktop's theme.
    if (m_colorScheme == 2u)
        return false;
    if (const std::optional<bool> theme = desktopThemeIsDark())
        return *theme;
    // Without a GUI application there is no palette to consult, so the answer is light.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // Lightness runs from 0 to 255. For example, #303030 has a lightness of 48 and reads as dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

std::optional<bool> PLAppearance::desktopThemeIsDark() const
{
    // Plasma publishes a GTK theme that follows its colours only loosely
    // (Breeze for light and dark alike); its own scheme is the truth.
    if (m_kdeColorsDark)
        return m_kdeColorsDark;
    if (m_xsettings)
        if (const std::optional<bool> dark = m_xsettings->prefersDark())
            return dark;
    return m_gtkSettingsDark;
}

#include "moc_PLAppearance.cpp"
