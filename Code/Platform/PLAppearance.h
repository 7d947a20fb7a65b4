#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <memory>
#include <optional>

class PLPanelSettingsWatcher;
class PLPortalSettings;
class PLXSettings;
class QDBusServiceWatcher;

// Whether the desktop is dark: the freedesktop "color-scheme" setting from
// the settings portal (1 = prefer dark, 2 = prefer light); without a
// preference, on KDE the colour scheme in kdeglobals (followed as it is
// rewritten), elsewhere or when it names none the desktop's GTK theme as
// its settings daemon publishes it (XSETTINGS) or GTK's own settings file
// names it; and without any of them, the lightness of the palette's window
// colour.
class PLAppearance : public QObject
{
    Q_OBJECT

public:
    // The app's watcher, published by the app delegate that owns it; null
    // outside the running app.
    static PLAppearance *sharedInstance();

    explicit PLAppearance(const QDBusConnection &bus, QObject *parent = nullptr);
    ~PLAppearance() override;

    bool isDarkMode() const;
    // The portal's value: 0 none, 1 prefer dark, 2 prefer light; none
    // while unknown.
    std::optional<uint> colorScheme() const { return m_colorScheme; }

    // 0, 1 or 2 out of the portal's reply, which older portals wrap in a
    // second variant.
    static std::optional<uint> colorSchemeFromReply(const QVariant &value);

    // A KDE session, as XDG_CURRENT_DESKTOP or KDE_FULL_SESSION say.
    static bool isKdeDesktop();

Q_SIGNALS:
    void darkModeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void settingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);
    void readColorScheme(bool useReadOne);
    void listenTo(const QString &portalOwner);
    void setColorScheme(std::optional<uint> scheme);
    std::optional<bool> desktopThemeIsDark() const;
    void readKdeColorScheme();

    QDBusConnection m_bus;
    std::unique_ptr<QDBusServiceWatcher> m_portalWatcher;
    std::unique_ptr<PLPortalSettings> m_settings;
    std::unique_ptr<PLXSettings> m_xsettings;
    std::optional<bool> m_gtkSettingsDark;
    std::unique_ptr<PLPanelSettingsWatcher> m_kdeGlobals;
    std::optional<bool> m_kdeColorsDark;
    std::optional<uint> m_colorScheme;
    bool m_lastDark = false;
};
