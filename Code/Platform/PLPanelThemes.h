#pragma once

#include <QColor>
#include <QDBusAbstractInterface>
#include <QString>
#include <QStringList>
#include <optional>

// What the panels that host StatusNotifierItems say about their own
// background. Neither tells its items, but both keep it where we can read
// it: Xfce's panel in xfconf, LXQt's in the theme its settings name.
class PLPanelThemes
{
public:
    enum class Panel { Unknown, Xfce, Lxqt, Plasma };
    // Which panel a process is, from its command line.
    static Panel panelOfProcess(uint pid);

    // Xfce's "/panels/dark-mode"; none while it is unset (the panel then
    // follows the GTK theme).
    static std::optional<bool> xfcePanelIsDark(const QDBusConnection &bus);
    // From the LXQt theme's panel background; none where the theme names
    // no colour (a picture, say).
    static std::optional<bool> lxqtPanelIsDark();

    // Plasma's panel: dark with a dark Plasma style ("breeze-dark"), and
    // with the default style when the colour scheme in kdeglobals is dark;
    // none for other styles or without settings.
    static std::optional<bool> plasmaPanelIsDark();
    static std::optional<bool> plasmaPanelIsDark(const QByteArray &plasmarc, const QByteArray &kdeglobals);
    // The files plasmaPanelIsDark() reads; watched to follow changes.
    static QStringList plasmaSettingsFiles();

    // KDE's colour scheme, which Plasma's windows are painted in: dark
    // when its window colour is, or without colours when its name says
    // so; none when kdeglobals names neither.
    static std::optional<bool> kdeColorSchemeIsDark(const QByteArray &kdeglobals);
    static QString kdeGlobalsFile();

    // The panel background a style sheet gives LXQt's panel, as the colour
    // it looks on an unlit desktop (translucent colours over black); none
    // when it does not name one. Gradients count as the mean of their stops.
    static std::optional<QColor> lxqtPanelBackground(const QString &styleSheet, bool desktopIsDark);
};

// xfconfd on the session bus, for its change signal.
class PLXfconfInterface : public QDBusAbstractInterface
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "org.xfce.Xfconf";
    static constexpr const char *objectPath = "/org/xfce/Xfconf";

    explicit PLXfconfInterface(const QDBusConnection &connection, QObject *parent = nullptr)
        : QDBusAbstractInterface(
            QLatin1String(serviceName), QLatin1String(objectPath), serviceName, connection, parent)
    { }

Q_SIGNALS:
    void PropertyChanged(const QString &channel, const QString &property, const QDBusVariant &value);
};
