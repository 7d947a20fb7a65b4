#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

class QSettings;

// The app's settings as observable properties. Each one is loaded from
// $XDG_CONFIG_HOME/Ampora/Ampora.conf at creation and written back the
// moment it changes. Readers connect to the NOTIFY signals and never touch
// the settings file themselves.
class MWPreferences : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool startAtLogin READ startAtLogin WRITE setStartAtLogin NOTIFY startAtLoginChanged)
    Q_PROPERTY(bool isDocked READ isDocked WRITE setIsDocked NOTIFY isDockedChanged)
    Q_PROPERTY(bool showDockIcon READ showDockIcon WRITE setShowDockIcon NOTIFY showDockIconChanged)
    Q_PROPERTY(bool hideAtStartup READ hideAtStartup WRITE setHideAtStartup NOTIFY hideAtStartupChanged)
    Q_PROPERTY(QString undockedFrame READ undockedFrame WRITE setUndockedFrame NOTIFY undockedFrameChanged)
    Q_PROPERTY(
        bool isBackgroundApp READ isBackgroundApp WRITE setIsBackgroundApp NOTIFY isBackgroundAppChanged)
    Q_PROPERTY(
        bool shouldKeepAbove READ shouldKeepAbove WRITE setShouldKeepAbove NOTIFY shouldKeepAboveChanged)
    Q_PROPERTY(QString soundName READ soundName WRITE setSoundName NOTIFY soundNameChanged)
    Q_PROPERTY(
        QVariantMap notifications READ notifications WRITE setNotifications NOTIFY notificationsChanged)
    Q_PROPERTY(bool showTimeInMenuBar READ showTimeInMenuBar WRITE setShowTimeInMenuBar NOTIFY
            showTimeInMenuBarChanged)
    Q_PROPERTY(bool usePercentages READ usePercentages WRITE setUsePercentages NOTIFY usePercentagesChanged)
    Q_PROPERTY(bool redIcon READ redIcon WRITE setRedIcon NOTIFY redIconChanged)
    Q_PROPERTY(bool welcomeWindowShown READ welcomeWindowShown WRITE setWelcomeWindowShown NOTIFY
            welcomeWindowShownChanged)

public:
    // The app's store, published by the app delegate that owns it; null
    // outside the running app.
    static MWPreferences *sharedPreferences();
    static QString defaultSettingsPath();

    // ReadOnly is for print-and-exit commands: they read the settings as
    // they are and change nothing, not even a damaged file or the login item.
    enum class Access { ReadWrite, ReadOnly };

    // A store over the given INI file (tests use a temporary one).
    explicit MWPreferences(const QString &settingsPath, QObject *parent = nullptr);
    MWPreferences(const QString &settingsPath, Access access, QObject *parent = nullptr);
    // With other defaults than the shipped resource (MWDefaultsResource):
    // tests of what it does not hold.
    MWPreferences(const QString &settingsPath, Access access, const QVariantMap &defaultsResource,
        QObject *parent = nullptr);
    ~MWPreferences() override;

    // The few defaults the store knows without the defaults resource; every
    // other default comes from that resource alone.
    static const QVariantMap &builtInDefaults();
    // The sound chosen until the user picks one.
    QString defaultSoundName() const;

    bool startAtLogin() const { return m_startAtLogin; }
    void setStartAtLogin(bool startAtLogin);
    // At launch: a login item that is on starts this copy of the app, also
    // after an update moved the programs.
    void renewLoginItem();
    bool isDocked() const { return m_isDocked; }
    void setIsDocked(bool value);
    bool showDockIcon() const { return m_showDockIcon; }
    void setShowDockIcon(bool value);
    bool hideAtStartup() const { return m_hideAtStartup; }
    void setHideAtStartup(bool value);
    // The floating window's frame; a null string is none.
    QString undockedFrame() const { return m_undockedFrame; }
    void setUndockedFrame(const QString &value);
    // True whenever shouldKeepAbove is true.
    bool isBackgroundApp() const;
    void setIsBackgroundApp(bool value);
    bool shouldKeepAbove() const { return m_shouldKeepAbove; }
    void setShouldKeepAbove(bool value);
    QString soundName() const { return m_soundName; }
    void setSoundName(const QString &value);
    // Notification settings by section ("Battery", "Charging"); empty is none.
    QVariantMap notifications() const { return m_notifications; }
    void setNotifications(const QVariantMap &value);
    bool showTimeInMenuBar() const { return m_showTimeInMenuBar; }
    void setShowTimeInMenuBar(bool value);
    bool usePercentages() const { return m_usePercentages; }
    void setUsePercentages(bool value);
    bool redIcon() const { return m_redIcon; }
    void setRedIcon(bool value);

    // The first-run welcome window has been shown (and is never shown by
    // itself again).
    bool welcomeWindowShown() const { return m_welcomeWindowShown; }
    void setWelcomeWindowShown(bool value);

    void toggleAnchored();

    // "WearThresholdPercent": the health, in percent of the design capacity,
    // at which the wear forecast counts a battery as worth replacing. Set by
    // hand in the settings file; anything but a number above 0 and up to 100
    // reads as the default, 80.
    double wearThresholdPercent() const;

    // "BatteryFullVoltages/<battery>": the highest voltage (µV) each battery
    // has been seen at while full; a battery whose driver gives no design
    // voltage has its energy figures turned into mAh at it. Values that are
    // not a voltage are left out.
    QHash<QString, qint64> batteryFullVoltages() const;
    void setBatteryFullVoltage(const QString &battery, qint64 microVolts);

    // "ChargeLimit": the battery's charge limit the user chose, percent
    // (50…100, 100 is off); none until one is chosen. Values outside that
    // range are ignored with a log line.
    std::optional<int> chargeLimit() const;
    void setChargeLimit(int percent);
    // "ChargeLimitApplyAtLogin": set the chosen limit again at every start,
    // for firmware that forgets it.
    bool chargeLimitAppliedAtLogin() const;
    void setChargeLimitAppliedAtLogin(bool on);

    // Property name → settings key, e.g. "isDocked" → "IsDocked".
    const QMap<QString, QString> &propertyMap() const { return m_propertyMap; }

    QString settingsPath() const;

Q_SIGNALS:
    void startAtLoginChanged();
    void isDockedChanged();
    void showDockIconChanged();
    void hideAtStartupChanged();
    void undockedFrameChanged();
    void isBackgroundAppChanged();
    void shouldKeepAboveChanged();
    void soundNameChanged();
    void notificationsChanged();
    void showTimeInMenuBarChanged();
    void usePercentagesChanged();
    void redIconChanged();
    void welcomeWindowShownChanged();
    // The chosen charge limit or its "apply at login" changed.
    void chargeLimitChanged();

private:
    void setupDefaults(const QVariantMap &defaults);
    void populateProperties();
    void addObservers();
    void removeObservers();
    void observeValueForKeyPath(const QString &keyPath);
    void openSettings(const QString &settingsPath);

    bool boolForKey(const QString &key) const;
    QVariant objectForKey(const QString &key) const;
    // The same, with the file's groups already listed.
    QVariant objectForKey(const QString &key, const QStringList &groups) const;
    void storeValue(const QString &key, const QVariant &value);
    void synchronize();
    bool settingsFileIsSafe();

    std::unique_ptr<QSettings> m_settings;
    Access m_access = Access::ReadWrite;
    bool m_loggedUnsafeFile = false;
    QVariantMap m_registeredDefaults;
    QMap<QString, QString> m_propertyMap;
    QList<QMetaObject::Connection> m_observations;

    bool m_startAtLogin = false;
    bool m_isDocked = false;
    bool m_showDockIcon = false;
    bool m_hideAtStartup = false;
    QString m_undockedFrame;
    bool m_isBackgroundApp = false;
    bool m_shouldKeepAbove = false;
    QString m_soundName;
    QVariantMap m_notifications;
    bool m_showTimeInMenuBar = false;
    bool m_usePercentages = false;
    bool m_redIcon = false;
    bool m_welcomeWindowShown = false;
};
