#pragma once

#include "MWViewController.h"
#include "ui_APNotificationsPreferencesViewController.h"

#include <QHash>
#include <QPointer>
#include <memory>
#include <utility>

class APNotificationSettingsWriter;
class MWPreferences;
class PLSound;
class QAbstractButton;
class QLabel;
class QSlider;

// The "Notifications" pane: which battery notifications to give and at which
// levels, the sound they play (with a preview), and a way to the desktop's own
// notification settings where this desktop has them.
class APNotificationsPreferencesViewController : public MWViewController
{
    Q_OBJECT

public:
    using Layout = Ui::APNotificationsPreferencesViewController;
    Layout ui;

    explicit APNotificationsPreferencesViewController(MWPreferences *preferences, QObject *parent = nullptr);
    ~APNotificationsPreferencesViewController() override;

    void mw_viewDidLoad() override;

    void updateUI();
    void updateNotificationsUI();
    void updateNotificationButtonTitles();

    // The slider's value snapped to the alert steps (1, 5, 10, 20 … 90, 99).
    static double nearestBatteryValueForSlider(const QSlider *slider);
    // How a sound's name reads in the menu: words, not a file's id.
    static QString readableSoundName(const QString &name);
    // The value each slider stands for, shown beside it.
    QLabel *valueLabel(QSlider *slider) const { return m_valueLabels.value(slider); }

    // Writes what is still waiting for the 0.2 s delay, at once.
    void flushPendingChanges();
    APNotificationSettingsWriter *writer() const { return m_writer.get(); }

    // Whether the desktop's settings can be opened; decided when the pane
    // loads. Tests set it before.
    void setDesktopSettingsAvailable(bool available) { m_desktopSettingsAvailable = available; }
    const PLSound *demoSound() const { return m_demoSound.get(); }

private:
    void didChangeSound(int index);
    void openNotificationPreferences();
    void fillSoundMenu();
    void connectCheckBox(QAbstractButton *box, const QString &section, const QString &entry);
    // Each slider with the check box that switches its alert on.
    QList<std::pair<QAbstractButton *, QSlider *>> sliderBoxes() const;
    void connectSlider(QSlider *slider, const QString &section, const QString &entry);

    QPointer<MWPreferences> m_preferences;
    std::unique_ptr<APNotificationSettingsWriter> m_writer;
    std::shared_ptr<PLSound> m_demoSound;
    QHash<QSlider *, QLabel *> m_valueLabels;
    bool m_desktopSettingsAvailable;
};
