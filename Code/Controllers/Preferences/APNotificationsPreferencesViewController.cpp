#include "APNotificationsPreferencesViewController.h"

#include "APNotificationSettingsWriter.h"
#include "MWBatteryRounding.h"
#include "MWPreferences.h"
#include "PLDesktopNotificationSettings.h"
#include "PLSound.h"
#include "PLSystemSounds.h"

#include <QCoreApplication>
#include <QSlider>

namespace {
const QString kBattery = QStringLiteral("Battery");
const QString kCharging = QStringLiteral("Charging");

QVariant entryOf(const QVariantMap &notifications, const QString &section, const QString &entry)
{
    return notifications.value(section).toMap().value(entry);
}
} // namespace

APNotificationsPreferencesViewController::APNotificationsPreferencesViewController(
    MWPreferences *preferences, QObject *parent)
    : MWViewController(parent)
    , m_preferences(preferences)
    , m_writer(std::make_unique<APNotificationSettingsWriter>(preferences))
    , m_desktopSettingsAvailable(PLDesktopNotificationSettings::isAvailable())
{
    // Quitting within 0.2 s of a change still keeps it.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &APNotificationsPreferencesViewController::flushPendingChanges);
}

APNotificationsPreferencesViewController::~APNotificationsPreferencesViewController()
{
    flushPendingChanges();
}

void APNotificationsPreferencesViewController::mw_viewDidLoad()
{
    connectCheckBox(ui.lowBatteryButton, kBattery, QStringLiteral("low-battery-enabled"));
    connectCheckBox(ui.onBatteryLevelButton, kBattery, QStringLiteral("level-enabled"));
    connectSlider(ui.onBatteryLevelSlider, kBattery, QStringLiteral("level-amount"));
    connectCheckBox(ui.onBatteryReminderButton, kBattery, QStringLiteral("reminder-enabled"));
    connectSlider(ui.onBatteryReminderSlider, kBattery, QStringLiteral("reminder-amount"));
    connectCheckBox(ui.chargingLevelButton, kCharging, QStringLiteral("level-enabled"));
    connectSlider(ui.chargingLevelSlider, kCharging, QStringLiteral("level-amount"));
    connectCheckBox(ui.fullChargeButton, kCharging, QStringLiteral("fully-charged-enabled"));
    // Only what the user picks plays and is stored, never what loading selects.
    connect(ui.soundPopUpButton, &QComboBox::activated, this,
        &APNotificationsPreferencesViewController::didChangeSound);
    connect(ui.systemPrefButton, &QPushButton::clicked, this,
        &APNotificationsPreferencesViewController::openNotificationPreferences);
    updateUI();
}

void APNotificationsPreferencesViewController::connectCheckBox(
    QAbstractButton *box, const QString &section, const QString &entry)
{
    connect(box, &QAbstractButton::toggled, this, [this, box, section, entry] {
        m_writer->schedule(section, entry, [box] { return qint64(box->isChecked() ? 1 : 0); });
    });
}

void APNotificationsPreferencesViewController::connectSlider(
    QSlider *slider, const QString &section, const QString &entry)
{
    connect(slider, &QSlider::valueChanged, this, [this, slider, section, entry] {
        // The titles follow the slider while it moves.
        updateNotificationButtonTitles();
        m_writer->schedule(section, entry, [slider] { return qint64(nearestBatteryValueForSlider(slider)); });
    });
}

void APNotificationsPreferencesViewController::updateUI()
{
    if (!m_desktopSettingsAvailable && ui.systemPrefContainerView->parentWidget()) {
        ui.systemPrefContainerView->hide();
        ui.verticalLayout->removeWidget(ui.systemPrefContainerView);
        ui.systemPrefContainerView->setParent(nullptr);
        ui.systemPrefContainerView->deleteLater();
        ui.systemPrefContainerView = nullptr;
        ui.systemPrefButton = nullptr;
    }
    fillSoundMenu();
    updateNotificationsUI();
    updateNotificationButtonTitles();
}

void APNotificationsPreferencesViewController::fillSoundMenu()
{
    QComboBox *popUp = ui.soundPopUpButton;
    popUp->clear();
    const QString stored = m_preferences ? m_preferences->soundName() : QString();
    const QString defaultName = m_preferences ? m_preferences->defaultSoundName() : QString();
    int selected = -1;
    int fallback = -1;
    for (const QString &name : mw_allSoundsArray()) {
        popUp->addItem(name);
        // With a name listed twice, the last one is the one chosen.
        if (name == stored)
            selected = popUp->count() - 1;
        if (name == defaultName)
            fallback = popUp->count() - 1;
    }
    popUp->setCurrentIndex(selected >= 0 ? selected : fallback);
}

void APNotificationsPreferencesViewController::updateNotificationsUI()
{
    const QVariantMap notifications = m_preferences ? m_preferences->notifications() : QVariantMap();
    const QSignalBlocker blockers[]
        = {QSignalBlocker(ui.lowBatteryButton), QSignalBlocker(ui.onBatteryLevelButton),
            QSignalBlocker(ui.onBatteryLevelSlider), QSignalBlocker(ui.onBatteryReminderButton),
            QSignalBlocker(ui.onBatteryReminderSlider), QSignalBlocker(ui.chargingLevelButton),
            QSignalBlocker(ui.chargingLevelSlider), QSignalBlocker(ui.fullChargeButton)};
    auto isOn = [&](const QString &section, const char *entry) {
        return entryOf(notifications, section, QLatin1String(entry)).toDouble() != 0;
    };
    auto amount = [&](const QString &section, const char *entry) {
        return qRound(entryOf(notifications, section, QLatin1String(entry)).toDouble());
    };
    ui.lowBatteryButton->setChecked(isOn(kBattery, "low-battery-enabled"));
    ui.onBatteryLevelButton->setChecked(isOn(kBattery, "level-enabled"));
    ui.onBatteryLevelSlider->setValue(amount(kBattery, "level-amount"));
    ui.onBatteryReminderButton->setChecked(isOn(kBattery, "reminder-enabled"));
    ui.onBatteryReminderSlider->setValue(amount(kBattery, "reminder-amount"));
    ui.chargingLevelButton->setChecked(isOn(kCharging, "level-enabled"));
    ui.chargingLevelSlider->setValue(amount(kCharging, "level-amount"));
    ui.fullChargeButton->setChecked(isOn(kCharging, "fully-charged-enabled"));
}

double APNotificationsPreferencesViewController::nearestBatteryValueForSlider(const QSlider *slider)
{
    return mw_nearestBatteryValue(slider->value());
}

void APNotificationsPreferencesViewController::updateNotificationButtonTitles()
{
    ui.onBatteryLevelButton->setText(QStringLiteral("When battery level drops below %1%")
                                         .arg(qint64(nearestBatteryValueForSlider(ui.onBatteryLevelSlider))));
    ui.chargingLevelButton->setText(QStringLiteral("When charge level reaches %1%")
                                        .arg(qint64(nearestBatteryValueForSlider(ui.chargingLevelSlider))));
}

void APNotificationsPreferencesViewController::flushPendingChanges()
{
    m_writer->flush();
}

void APNotificationsPreferencesViewController::didChangeSound(int index)
{
    if (index < 0)
        return;
    // The item's own name: the folders may have changed since the menu was made.
    const QString name = ui.soundPopUpButton->itemText(index);
    if (m_demoSound)
        m_demoSound->stop();
    m_demoSound = PLSound::soundNamed(name);
    if (!m_demoSound)
        return;
    m_demoSound->play();
    if (m_preferences)
        m_preferences->setSoundName(name);
}

void APNotificationsPreferencesViewController::openNotificationPreferences()
{
    PLDesktopNotificationSettings::open();
}

#include "moc_APNotificationsPreferencesViewController.cpp"
