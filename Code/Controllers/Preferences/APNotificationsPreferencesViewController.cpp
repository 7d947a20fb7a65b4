/*
 * Binds the Notifications pane's check boxes and sliders to entries of the Battery and Charging
 * sections of the stored notifications map. It also fills and handles the sound menu and opens the
 * desktop's notification settings. mw_viewDidLoad adds a value label beside each slider and
 * connects every control so that a change schedules a write through APNotificationSettingsWriter,
 * which reads the control only when it writes. It then calls updateUI, which loads the stored
 * values with signals blocked. Pending writes are flushed on aboutToQuit and when the controller
 * is destroyed.
 */
#include "APNotificationsPreferencesViewController.h"

#include "APNotificationSettingsWriter.h"
#include "MWBatteryRounding.h"
#include "MWPreferences.h"
#include "PLDesktopNotificationSettings.h"
#include "PLSound.h"
#include "PLSystemSounds.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <algorithm>

namespace {
const QString kBattery = QStringLiteral("Battery");
const QString kCharging = QStringLiteral("Charging");

// An entry missing at either level yields an invalid QVariant, which the callers read as 0.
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
    // Each slider is paired with the layout row it sits in, so its value label lands at the end of
    // that row.
    const std::pair<QSlider *, QHBoxLayout *> rows[] = {{ui.onBatteryLevelSlider, ui.onBatteryLevelSliderRow},
        {ui.onBatteryReminderSlider, ui.onBatteryReminderSliderRow},
        {ui.chargingLevelSlider, ui.chargingLevelSliderRow}};
    for (const auto &[slider, row] : rows) {
        auto *label = new QLabel(slider->parentWidget());
        // Sized for the text "100%", so the row does not shift as the value changes from 5% to
        // 100%.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("100%")));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(label);
        m_valueLabels.insert(slider, label);
    }
    connectCheckBox(ui.lowBatteryButton, kBattery, QStringLiteral("low-battery-enabled"));
    connectCheckBox(ui.onBatteryLevelButton, kBattery, QStringLiteral("level-enabled"));
    connectSlider(ui.onBatteryLevelSlider, kBattery, QStringLiteral("level-amount"));
    connectCheckBox(ui.onBatteryReminderButton, kBattery, QStringLiteral("reminder-enabled"));
    connectSlider(ui.onBatteryReminderSlider, kBattery, QStringLiteral("reminder-amount"));
    connectCheckBox(ui.chargingLevelButton, kCharging, QStringLiteral("level-enabled"));
    connectSlider(ui.chargingLevelSlider, kCharging, QStringLiteral("level-amount"));
    connectCheckBox(ui.fullChargeButton, kCharging, QStringLiteral("fully-charged-enabled"));
    // A slider whose alert is off has nothing to set: it rests, greyed.
    for (auto [box, slider] : sliderBoxes())
        connect(box, &QAbstractButton::toggled, slider, &QWidget::setEnabled);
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
    // The reader captures the box, not its state. The value stored is whatever the box shows when
    // the delayed write runs: 1 for checked, 0 otherwise.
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
        // Stores the snapped value, not the raw slider position, so what is written matches the
        // title and the label.
        m_writer->schedule(section, entry, [slider] { return qint64(nearestBatteryValueForSlider(slider)); });
    });
}

void APNotificationsPreferencesViewController::updateUI()
{
    // Without desktop settings, the container is hidden, taken out of the layout and deleted
    // later, and both ui pointers are set to null.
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

QString APNotificationsPreferencesViewController::readableSoundName(const QString &name)
{
    // A sound theme's ids ("audio-channel-rear-left") read as words; a name
    // that already is one ("Submarine") stays as it is.
    QString readable = name;
    // Example: "audio-channel-rear-left" becomes "audio channel rear left". simplified then
    // collapses runs of spaces and trims, and the first letter is capitalised, giving "Audio
    // channel rear left".
    readable.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    readable = readable.simplified();
    if (!readable.isEmpty())
        readable[0] = readable.at(0).toUpper();
    return readable;
}

void APNotificationsPreferencesViewController::fillSoundMenu()
{
    QComboBox *popUp = ui.soundPopUpButton;
    popUp->clear();
    // Silence is a choice too, and the first one.
    popUp->addItem(QStringLiteral("None"), QString());
    QList<std::pair<QString, QString>> sounds; // readable name, name
    for (const QString &name : mw_allSoundsArray())
        sounds.append({readableSoundName(name), name});
    // Stable sort by readable name using the locale's collation, so names that read the same keep
    // the order mw_allSoundsArray gave them.
    std::stable_sort(sounds.begin(), sounds.end(),
        [](const auto &a, const auto &b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
    const QString stored = m_preferences ? m_preferences->soundName() : QString();
    const QString defaultName = m_preferences ? m_preferences->defaultSoundName() : QString();
    int selected = -1;
    int fallback = -1;
    for (const auto &[readable, name] : sounds) {
        popUp->addItem(readable, name);
        // With a name listed twice, the last one is the one chosen.
        if (name == stored)
            selected = popUp->count() - 1;
        if (name == defaultName)
            fallback = popUp->count() - 1;
    }
    // A stored name that is empty but not null is the None choice that didChangeSound saves, so
    // item 0 is selected. A null name does not select None.
    if (m_preferences && !stored.isNull() && stored.isEmpty())
        selected = 0;
    // If neither the stored nor the default name is listed, the index is -1 and no item is
    // current.
    popUp->setCurrentIndex(selected >= 0 ? selected : fallback);
}

void APNotificationsPreferencesViewController::updateNotificationsUI()
{
    const QVariantMap notifications = m_preferences ? m_preferences->notifications() : QVariantMap();
    // While stored values load, every connected control is silenced, so no writes are scheduled
    // and no enable or title connections run. The loop at the end and updateUI make up for the
    // latter.
    const QSignalBlocker blockers[]
        = {QSignalBlocker(ui.lowBatteryButton), QSignalBlocker(ui.onBatteryLevelButton),
            QSignalBlocker(ui.onBatteryLevelSlider), QSignalBlocker(ui.onBatteryReminderButton),
            QSignalBlocker(ui.onBatteryReminderSlider), QSignalBlocker(ui.chargingLevelButton),
            QSignalBlocker(ui.chargingLevelSlider), QSignalBlocker(ui.fullChargeButton)};
    auto isOn = [&](const QString &section, const char *entry) {
        // Any non-zero stored number counts as on, so both 1 and 1.0 enable the alert.
        return entryOf(notifications, section, QLatin1String(entry)).toDouble() != 0;
    };
    auto amount = [&](const QString &section, const char *entry) {
        // Rounded to the nearest integer for the slider; for example, 19.6 becomes 20, and a
        // missing entry gives 0.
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
    // Needed because the blocked toggled signals did not reach the setEnabled connections.
    for (auto [box, slider] : sliderBoxes())
        slider->setEnabled(box->isChecked());
}

QList<std::pair<QAbstractButton *, QSlider *>> APNotificationsPreferencesViewController::sliderBoxes() const
{
    return {{ui.onBatteryLevelButton, ui.onBatteryLevelSlider},
        {ui.onBatteryReminderButton, ui.onBatteryReminderSlider},
        {ui.chargingLevelButton, ui.chargingLevelSlider}};
}

double APNotificationsPreferencesViewController::nearestBatteryValueForSlider(const QSlider *slider)
{
    return mw_nearestBatteryValue(slider->value());
}

void APNotificationsPreferencesViewController::updateNotificationButtonTitles()
{
    // Both titles show the snapped value, cut to a whole number by the qint64 cast.
    ui.onBatteryLevelButton->setText(QStringLiteral("When battery &level drops below %1%")
                                         .arg(qint64(nearestBatteryValueForSlider(ui.onBatteryLevelSlider))));
    ui.chargingLevelButton->setText(QStringLiteral("When &charge level reaches %1%")
                                        .arg(qint64(nearestBatteryValueForSlider(ui.chargingLevelSlider))));
    // All three labels are refreshed, whichever slider moved.
    for (auto it = m_valueLabels.cbegin(); it != m_valueLabels.cend(); ++it) {
        const QString value = QStringLiteral("%1%").arg(qint64(nearestBatteryValueForSlider(it.key())));
        it.value()->setText(value);
        // Read out with the slider, as the value it stands for.
        it.key()->setAccessibleDescription(value);
    }
}

void APNotificationsPreferencesViewController::flushPendingChanges()
{
    m_writer->flush();
}

void APNotificationsPreferencesViewController::didChangeSound(int index)
{
    if (index < 0)
        return;
    // A preview still playing is stopped before any new choice, None included.
    if (m_demoSound)
        m_demoSound->stop();
    if (index == 0) {
        // None: no sound plays with the notifications.
        m_demoSound.reset();
        if (m_preferences)
            m_preferences->setSoundName(QStringLiteral(""));
        return;
    }
    // The item's own name: the folders may have changed since the menu was made.
    const QString name = ui.soundPopUpButton->itemData(index).toString();
    m_demoSound = PLSound::soundNamed(name);
    // If no sound can be made for the name, neither a preview plays nor the stored name changes.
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
