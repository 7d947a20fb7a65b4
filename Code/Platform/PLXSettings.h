#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>
#include <QVariantMap>
#include <optional>

// The X settings that a desktop's settings daemon publishes to every
// program (XSETTINGS: xfsettingsd, gsd-xsettings, lxqt's and others):
// among them the GTK theme ("Net/ThemeName"), whose name tells whether the
// desktop is dark where no settings portal says so. It follows changes.
class PLXSettings : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit PLXSettings(QObject *parent = nullptr);
    ~PLXSettings() override;

    // Empty where no X server or no settings daemon runs.
    QVariantMap settings() const { return m_settings; }
    // Dark, light, or none where the settings do not say.
    std::optional<bool> prefersDark() const { return themeIsDark(m_settings); }

    // The settings out of the _XSETTINGS_SETTINGS property's bytes: names
    // to integers, strings or colours (QColor). None for malformed data.
    static std::optional<QVariantMap> parse(const QByteArray &data);
    // Dark when the theme's name says so ("Adwaita-dark", "Greybird-dark")
    // or GTK is asked to prefer its dark variant; light for any other named
    // theme; none without a theme.
    static std::optional<bool> themeIsDark(const QVariantMap &settings);
    // The same out of GTK's own settings.ini (gtk-theme-name,
    // gtk-application-prefer-dark-theme), for desktops without a daemon.
    static std::optional<bool> gtkSettingsAreDark(const QByteArray &ini);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    void changed();

private:
    void read();

    QVariantMap m_settings;
    quint32 m_owner = 0;
    quint32 m_selection = 0;
    quint32 m_property = 0;
};
