/*
 * Runs the General preferences pane. Each switch and dropdown writes one MWPreferences setting
 * when the user changes it. updateUI reads every setting back into the controls without animation:
 * on load, each time the pane appears, and when start-at-login changes elsewhere. Keep-above
 * depends on the background setting and is refreshed together with the window level by
 * updateAnchoredSwitches. The battery-care section drives a charge-limit keeper and a battery
 * model (the shared ones unless setChargeLimitKeeper supplied others) and shows the firmware's
 * limit, progress, and any failure that the keeper's finished signal reports.
 */
#include "DMGeneralPreferencesViewController.h"

#include "APBattery.h"
#include "APBatteryCare.h"
#include "APChargeLimitKeeper.h"
#include "DDSwitchView.h"
#include "MWPreferences.h"
#include "MWWidgetHelpers.h"
#include "PLBundle.h"
#include "PLLogCategories.h"
#include "PLLoginItems.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

DMGeneralPreferencesViewController::DMGeneralPreferencesViewController(
    MWPreferences *preferences, QObject *parent)
    : MWViewController(parent)
    , m_preferences(preferences)
{ }

DMGeneralPreferencesViewController::~DMGeneralPreferencesViewController() = default;

void DMGeneralPreferencesViewController::mw_viewDidLoad()
{
    // A table of member-function pointers connects each switch to its handler, so adding a switch
    // takes one row here.
    const std::pair<DDSwitchView *, void (DMGeneralPreferencesViewController::*)(bool)> handlers[] = {
        {ui.startSwitch, &DMGeneralPreferencesViewController::startAtLoginDidChange},
        {ui.hideWindowSwitch, &DMGeneralPreferencesViewController::hideWindowDidChange},
        {ui.backgroundSwitch, &DMGeneralPreferencesViewController::keepVisibleDidChange},
        {ui.keepAboveSwitch, &DMGeneralPreferencesViewController::keepAboveDidChange},
        {ui.dockIconSwitch, &DMGeneralPreferencesViewController::showDockDidChange},
        {ui.showTimeRemainingSwitch, &DMGeneralPreferencesViewController::showTimeRemainingDidChange},
        {ui.redIconSwitch, &DMGeneralPreferencesViewController::redIconDidChange},
        {ui.chargeLimitAtLoginSwitch, &DMGeneralPreferencesViewController::chargeLimitAtLoginDidChange},
    };
    for (const auto &[control, handler] : handlers) {
        connect(control, &DDSwitchView::stateChanged, this, handler);
        // Assistive technology names each switch by the caption beside it.
        auto *caption = qobject_cast<QLabel *>(ui.formLayout->labelForField(control));
        if (caption) {
            caption->setBuddy(control);
            // The access-key marker is removed from the caption before it becomes the accessible
            // name.
            control->setAccessibleName(mw_withoutAccessKey(caption->text()));
        }
    }
    if (auto *caption = qobject_cast<QLabel *>(ui.formLayout->labelForField(ui.menubarDropdown)))
        caption->setBuddy(ui.menubarDropdown);
    ui.chargeLimitLabel->setBuddy(ui.chargeLimitDropdown);
    ui.chargeLimitDropdown->setAccessibleName(mw_withoutAccessKey(ui.chargeLimitLabel->text()));
    // Off comes first and carries kNoLimit. The steps follow from kLowestLimit, every kLimitStep,
    // up to but not including kNoLimit. Off being item 0 matters to the insertion search in
    // updateBatteryCareUI.
    ui.chargeLimitDropdown->addItem(QStringLiteral("Off"), APBatteryCare::kNoLimit);
    for (int percent = APBatteryCare::kLowestLimit; percent < APBatteryCare::kNoLimit;
         percent += APBatteryCare::kLimitStep)
        ui.chargeLimitDropdown->addItem(QStringLiteral("%1%").arg(percent), percent);
    connect(ui.chargeLimitDropdown, &QComboBox::activated, this,
        &DMGeneralPreferencesViewController::chargeLimitDropdownDidChange);
    // Either object may be null; its signal is then left unconnected.
    if (APChargeLimitKeeper *limits = keeper())
        connect(limits, &APChargeLimitKeeper::finished, this,
            &DMGeneralPreferencesViewController::chargeLimitDidFinish);
    if (APBattery *model = battery())
        connect(model, &APBattery::valuesDidChange, this, [this] {
            // Battery updates refresh the section only while the pane is on screen;
            // mw_viewWillAppear covers the rest.
            if (view()->isVisible())
                updateBatteryCareUI();
        });
    // Its caption sits in the row below; its name follows the caption's text.
    ui.redLabel->setBuddy(ui.redIconSwitch);
    connect(ui.menubarDropdown, &QComboBox::activated, this,
        &DMGeneralPreferencesViewController::menuBarDropdownDidChange);

    // Showing the pane never animates the switches.
    updateUI();
    if (m_preferences) {
        // A keep-above change made elsewhere redraws only the two anchored switches and the window
        // level; a start-at-login change redraws the whole pane.
        connect(m_preferences, &MWPreferences::shouldKeepAboveChanged, this,
            [this] { updateAnchoredSwitches(); });
        connect(m_preferences, &MWPreferences::startAtLoginChanged, this, [this] { updateUI(); });
    }
}

void DMGeneralPreferencesViewController::mw_viewWillAppear()
{
    updateUI();
}

void DMGeneralPreferencesViewController::updateUI()
{
    if (!m_preferences || !isViewLoaded())
        return;
    ui.startSwitch->setOn(m_preferences->startAtLogin(), true, false);
    ui.hideWindowSwitch->setOn(m_preferences->hideAtStartup(), true, false);
    ui.dockIconSwitch->setOn(m_preferences->showDockIcon(), true, false);
    ui.showTimeRemainingSwitch->setOn(m_preferences->showTimeInMenuBar(), true, false);
    ui.redIconSwitch->setOn(m_preferences->redIcon(), true, false);
    // Item 0 of the menu bar dropdown means percentages and item 1 means time;
    // menuBarDropdownDidChange uses the same mapping.
    ui.menubarDropdown->setCurrentIndex(m_preferences->usePercentages() ? 0 : 1);
    updateAnchoredSwitches();
    for (DDSwitchView *control : {ui.startSwitch, ui.hideWindowSwitch, ui.dockIconSwitch, ui.keepAboveSwitch,
             ui.backgroundSwitch, ui.showTimeRemainingSwitch, ui.redIconSwitch, ui.chargeLimitAtLoginSwitch})
        control->reapplyLayer();
    updateRedUI();
    updateBatteryCareUI();
}

void DMGeneralPreferencesViewController::updateAnchoredSwitches()
{
    if (!m_preferences || !isViewLoaded())
        return;
    // Keep-above is offered only for a background app. Otherwise the switch shows off and is
    // disabled, while the window level still follows the stored shouldKeepAbove.
    const bool background = m_preferences->isBackgroundApp();
    ui.backgroundSwitch->setOn(background, true, false);
    if (background) {
        ui.keepAboveSwitch->setOn(m_preferences->shouldKeepAbove(), true, false);
        ui.keepAboveSwitch->setEnabled(true);
    } else {
        ui.keepAboveSwitch->setOn(false, true, false);
        ui.keepAboveSwitch->setEnabled(false);
    }
    setWindowLevel();
}

void DMGeneralPreferencesViewController::setWindowLevel()
{
    if (m_preferences)
        applyWindowLevel(window(), m_preferences->shouldKeepAbove());
}

void DMGeneralPreferencesViewController::applyWindowLevel(QWidget *window, bool floating)
{
    if (!window)
        return;
    if (QWindow *handle = window->windowHandle()) {
        // On the native window, so that a shown window is not unmapped.
        handle->setFlag(Qt::WindowStaysOnTopHint, floating);
        return;
    }
    // Compared first, so an unchanged flag leaves the widget's flags untouched.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != floating)
        window->setWindowFlag(Qt::WindowStaysOnTopHint, floating);
}

void DMGeneralPreferencesViewController::updateRedUI()
{
    const bool percentages = m_preferences && m_preferences->usePercentages();
    // The caption follows the menu bar choice, and the switch's accessible name is reset from it
    // each time.
    ui.redLabel->setText(percentages ? QStringLiteral("Turn text &red when charge is below 5%")
                                     : QStringLiteral("Turn text &red when remaining time is below 5 mins"));
    ui.redIconSwitch->setAccessibleName(mw_withoutAccessKey(ui.redLabel->text()));
}

void DMGeneralPreferencesViewController::startAtLoginDidChange(bool on)
{
    if (!m_preferences)
        return;
    m_preferences->setStartAtLogin(on);
    // The switch shows what the system will do, not what was asked: a
    // refused autostart entry puts both the setting and the switch back.
    PLLoginItems *items = m_loginItems ? m_loginItems : PLLoginItems::shared();
    // The login item is read back after the change. No value (state unknown) leaves the requested
    // setting in place.
    const std::optional<bool> registered = items->isEnabled(QString::fromLatin1(PLBundle::helperIdentifier));
    if (registered && *registered != on) {
        qCWarning(lcSettings).noquote()
            << QStringLiteral("Start at login stays %1: the login item could not be changed")
                   .arg(*registered ? QStringLiteral("on") : QStringLiteral("off"));
        m_preferences->setStartAtLogin(*registered);
    }
    ui.startSwitch->setOn(m_preferences->startAtLogin(), true, false);
}

void DMGeneralPreferencesViewController::hideWindowDidChange(bool on)
{
    if (m_preferences)
        m_preferences->setHideAtStartup(on);
}

void DMGeneralPreferencesViewController::keepAboveDidChange(bool on)
{
    if (!m_preferences)
        return;
    m_preferences->setShouldKeepAbove(on);
    setWindowLevel();
}

void DMGeneralPreferencesViewController::keepVisibleDidChange(bool on)
{
    if (!m_preferences)
        return;
    // Turning background on only enables keep-above; the stored keep-above value is not put back
    // onto the switch here.
    if (on) {
        m_preferences->setIsBackgroundApp(true);
        ui.keepAboveSwitch->setEnabled(true);
        return;
    }
    // Keep-above first: while it is on, the stored background value would
    // read (and be saved) as true.
    if (ui.keepAboveSwitch->isOn())
        ui.keepAboveSwitch->setOn(false, false, true);
    else if (m_preferences->shouldKeepAbove())
        keepAboveDidChange(false);
    m_preferences->setIsBackgroundApp(false);
    // Redraws the background and keep-above switches from the values just stored.
    updateAnchoredSwitches();
}

void DMGeneralPreferencesViewController::showDockDidChange(bool on)
{
    if (!m_preferences)
        return;
    m_preferences->setShowDockIcon(on);
    DDSwitchView *control = ui.dockIconSwitch;
    const bool hadFocus = control->hasFocus();
    // The dock switch is disabled for kDockSwitchLockMilliseconds after each change. The timer's
    // context is the control, so it is dropped if the control is destroyed first.
    control->setEnabled(false);
    // Focus comes back only if the window is still active and focus has not since gone to another
    // widget inside it.
    QTimer::singleShot(kDockSwitchLockMilliseconds, control, [control, hadFocus] {
        control->setEnabled(true);
        // Keyboard users keep their place after the lock.
        if (hadFocus && control->window()->isActiveWindow()
            && (!QApplication::focusWidget() || QApplication::focusWidget()->window() != control->window()
                || QApplication::focusWidget() == control->window()))
            control->setFocus(Qt::OtherFocusReason);
    });
}

void DMGeneralPreferencesViewController::showTimeRemainingDidChange(bool on)
{
    if (m_preferences)
        m_preferences->setShowTimeInMenuBar(on);
}

void DMGeneralPreferencesViewController::redIconDidChange(bool on)
{
    if (m_preferences)
        m_preferences->setRedIcon(on);
}

void DMGeneralPreferencesViewController::menuBarDropdownDidChange(int index)
{
    if (!m_preferences)
        return;
    // Index 0 stores percentages; any other index stores time.
    m_preferences->setUsePercentages(index == 0);
    updateRedUI();
}

void DMGeneralPreferencesViewController::setChargeLimitKeeper(APChargeLimitKeeper *keeper, APBattery *battery)
{
    m_keeper = keeper;
    m_battery = battery;
    // Connections made in mw_viewDidLoad use the objects current at that time; a later call does
    // not move them.
    m_keeperGiven = true;
}

APChargeLimitKeeper *DMGeneralPreferencesViewController::keeper() const
{
    // Once given, the passed objects are used even when null; the shared instances are used only
    // before setChargeLimitKeeper.
    return m_keeperGiven ? m_keeper.data() : APChargeLimitKeeper::sharedInstance();
}

APBattery *DMGeneralPreferencesViewController::battery() const
{
    return m_keeperGiven ? m_battery.data() : APBattery::sharedInstance();
}

void DMGeneralPreferencesViewController::updateBatteryCareUI()
{
    if (!m_preferences || !isViewLoaded())
        return;
    APChargeLimitKeeper *limits = keeper();
    APBattery *model = battery();
    const bool supported = limits && limits->isSupported();
    // What the firmware holds is what the user gets; the chosen value
    // stands in only where nothing can be read.
    int shown = m_preferences->chargeLimit().value_or(APBatteryCare::kNoLimit);
    if (supported && model && model->chargeLimit() && !limits->isApplying())
        shown = *model->chargeLimit() <= 0 ? APBatteryCare::kNoLimit : *model->chargeLimit();
    QComboBox *dropdown = ui.chargeLimitDropdown;
    int index = dropdown->findData(shown);
    // Example: with items Off, 50%, 60%, a limit of 55 is inserted as "55%" before 60%. The search
    // starts at 1, so it never goes before Off, and the inserted item stays for later lookups.
    if (index < 0) {
        // A limit set elsewhere, off our steps: shown as it is, in its place.
        int at = 1;
        while (at < dropdown->count() && dropdown->itemData(at).toInt() < shown)
            ++at;
        dropdown->insertItem(at, QStringLiteral("%1%").arg(shown), shown);
        index = at;
    }
    dropdown->setCurrentIndex(index);
    // Locked while the keeper is applying a change, and whenever limits are unsupported.
    dropdown->setEnabled(supported && !limits->isApplying());
    ui.chargeLimitAtLoginSwitch->setOn(m_preferences->chargeLimitAppliedAtLogin(), true, false);
    ui.chargeLimitAtLoginSwitch->setEnabled(supported);

    // Priority: unsupported, then applying, then the last failure, then the general explanation.
    QString note;
    if (!supported)
        note = QStringLiteral("This computer's battery has no charge limit that Linux can set.");
    else if (limits->isApplying())
        note = QStringLiteral("Asking the system to change the limit…");
    else if (!m_chargeLimitProblem.isEmpty())
        note = m_chargeLimitProblem;
    else
        note = APBatteryCare::explanation();
    ui.chargeLimitNote->setText(note);
}

void DMGeneralPreferencesViewController::chargeLimitDropdownDidChange(int index)
{
    APChargeLimitKeeper *limits = keeper();
    if (!m_preferences || !limits || index < 0)
        return;
    // A new choice clears the previous failure message before the keeper starts.
    m_chargeLimitProblem.clear();
    limits->choose(ui.chargeLimitDropdown->itemData(index).toInt());
    updateBatteryCareUI();
}

void DMGeneralPreferencesViewController::chargeLimitAtLoginDidChange(bool on)
{
    if (m_preferences)
        m_preferences->setChargeLimitAppliedAtLogin(on);
}

void DMGeneralPreferencesViewController::chargeLimitDidFinish(bool succeeded, const QString &message)
{
    // A success clears the message; a failure keeps the keeper's text until the next choice or
    // result.
    m_chargeLimitProblem = succeeded ? QString() : message;
    updateBatteryCareUI();
}

#include "moc_DMGeneralPreferencesViewController.cpp"
