/*
 * Builds the preferences window once in windowDidLoad: toolbar actions in an exclusive group,
 * shortcuts for closing and for stepping between panes, the appearance palette, then the General
 * pane. Each open method selects its toolbar item, makes its pane controller on first use, and
 * calls viewWillAppear, setCurrentView and viewDidAppear in that order. setCurrentView puts the
 * pane into the content view, sizes the window to the pane plus the toolbar and fades the pane in.
 * An event filter on the shown pane follows its later size changes; one on the window emits
 * windowVisibilityChanged and flushes pending notification changes on hide or close.
 */
#include "MWPreferencesWindowController.h"

#include "APNotificationsPreferencesViewController.h"
#include "DMGeneralPreferencesViewController.h"
#include "MWAboutViewController.h"
#include "MWAppearancePalette.h"
#include "MWFocusRing.h"
#include "MWPreferences.h"
#include "MWWidgetHelpers.h"
#include "PLAppearance.h"
#include "PLBundle.h"

#include <QActionGroup>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <utility>

namespace {
// selectNeighbourPane compares these identifiers with the toolbar actions' text.
const QString kGeneral = QStringLiteral("General");
const QString kNotifications = QStringLiteral("Notifications");
const QString kAbout = QStringLiteral("About");

// The theme's icon wins; the bundled svg is the fallback, and a missing resource gives an empty
// icon.
QIcon themedIcon(const char *themeName, const char *fallbackResource)
{
    const QString fallbackPath
        = PLBundle::pathForResource(QLatin1String(fallbackResource), QStringLiteral("svg"));
    return QIcon::fromTheme(QLatin1String(themeName), fallbackPath.isEmpty() ? QIcon() : QIcon(fallbackPath));
}
} // namespace

MWPreferencesWindowController::MWPreferencesWindowController(
    MWPreferences *preferences, PLAppearance *appearance, QObject *parent)
    : MWWindowController(parent)
    , m_preferences(preferences)
    , m_appearance(appearance)
{ }

MWPreferencesWindowController::~MWPreferencesWindowController()
{
    // Checked first so the destructor does not ask for a window that was never made.
    if (isWindowLoaded())
        window()->removeEventFilter(this);
    if (m_currentView)
        m_currentView->removeEventFilter(this);
}

QStringList MWPreferencesWindowController::toolbarSelectableItemIdentifiers()
{
    return {kGeneral, kNotifications, kAbout};
}

void MWPreferencesWindowController::windowDidLoad()
{
    // A second call would add the shortcuts, filter and group again.
    if (m_isLoaded)
        return;
    m_isLoaded = true;
    QWidget *window = this->window();
    window->installEventFilter(this);
    ui.actionGeneral->setIcon(themedIcon("preferences-system", "preferences-general"));
    ui.actionAbout->setIcon(themedIcon("help-about", "preferences-about"));
    // Owned by the window; exclusive, so checking one item unchecks the rest. The Notifications
    // item joins it later in makeNotificationsItem.
    auto *group = new QActionGroup(window);
    group->setExclusive(true);
    group->addAction(ui.actionGeneral);
    group->addAction(ui.actionAbout);
    connect(ui.actionGeneral, &QAction::triggered, this, [this] { openGeneral(); });
    connect(ui.actionAbout, &QAction::triggered, this, [this] { openAbout(); });
    // The platform's standard close keys.
    auto *close = new QShortcut(QKeySequence::Close, window);
    connect(close, &QShortcut::activated, window, &QWidget::close);
    // As any dialog does; an open list or menu takes its Esc first.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    connect(escape, &QShortcut::activated, window, &QWidget::close);
    // The pane bar is reached as a tab bar is: by Tab, and from anywhere in
    // the window by Ctrl+Tab / Ctrl+Shift+Tab and Ctrl+PgDown / Ctrl+PgUp.
    const std::pair<QKeySequence, int> paneKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    // Each shortcut lives on the window, so it works wherever the focus is inside it; +1 steps
    // forward, -1 back. Shift+Tab is listed in both forms because Qt can deliver it as Backtab.
    for (const auto &[keys, step] : paneKeys) {
        auto *shortcut = new QShortcut(keys, window);
        connect(shortcut, &QShortcut::activated, this, [this, step] { selectNeighbourPane(step); });
    }

    if (m_appearance)
        connect(m_appearance.data(), &PLAppearance::darkModeChanged, this,
            &MWPreferencesWindowController::applyAppearance);
    applyAppearance();

    openGeneral(); // selects "General"; there is no pane yet
    m_generalViewController
        = MWViewController::controller<DMGeneralPreferencesViewController>(m_preferences.data());
    // The pane sets the level of the window it lives in.
    m_generalViewController->setWindow(window);
    // With no pane before it, setCurrentView skips the fade, and with the window still hidden it
    // sizes and fixes the window at once.
    setCurrentView(m_generalViewController->view());
    updateToolbar();
}

void MWPreferencesWindowController::applyAppearance()
{
    if (m_appearance)
        window()->setPalette(mw_appearancePalette(m_appearance->isDarkMode()));
}

QAction *MWPreferencesWindowController::makeNotificationsItem()
{
    // Made in code rather than by the layout; the window owns it.
    auto *item = new QAction(kNotifications, window());
    item->setObjectName(QStringLiteral("actionNotifications"));
    item->setCheckable(true);
    item->setIcon(themedIcon("preferences-desktop-notification", "preferences-notifications"));
    connect(item, &QAction::triggered, this, [this] { openNotifications(); });
    // Joins the same exclusive group so that checking it unchecks General and About.
    if (auto *group = ui.actionGeneral->actionGroup())
        group->addAction(item);
    return item;
}

void MWPreferencesWindowController::updateToolbar()
{
    // The layout holds General and About; Notifications goes between them.
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop after the caller returns. The item is made once and inserted
        // only when the toolbar lacks it, so repeated calls do not duplicate it.
        if (!m_notificationsItem)
            m_notificationsItem = makeNotificationsItem();
        if (!ui.toolbar->actions().contains(m_notificationsItem.data()))
            ui.toolbar->insertAction(ui.actionAbout, m_notificationsItem);
        for (QAction *action : ui.toolbar->actions()) {
            if (QWidget *button = ui.toolbar->widgetForAction(action)) {
                button->setFocusPolicy(Qt::StrongFocus);
                // A tool button's look draws no focus of its own.
                MWFocusRing::attach(button);
            }
        }
        // Re-applied because selectItem ignores Notifications while its item does not exist; a
        // Notifications selection made earlier gets its check now.
        selectItem(selectedItemIdentifier());
    });
}

void MWPreferencesWindowController::selectNeighbourPane(int step)
{
    QList<QAction *> items;
    for (QAction *action : ui.toolbar->actions()) {
        // Only checkable, visible actions count as panes.
        if (action->isCheckable() && action->isVisible())
            items << action;
    }
    if (items.isEmpty())
        return;
    // When no item's text matches the selection, stepping starts from the first pane.
    qsizetype current = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i]->text() == m_selectedItemIdentifier)
            current = i;
    }
    const qsizetype count = items.size();
    // The added count keeps the index non-negative, because % of a negative number is negative in
    // C++. With three panes, the first shown and step -1: ((0 - 1) % 3 + 3) % 3 = 2, the last
    // pane.
    QAction *next = items[((current + step) % count + count) % count];
    // Triggering runs the pane's open method through the connection, as a click would.
    next->trigger();
    // As on a tab bar, the keyboard lands on the pane's own button: the
    // control it was on may have left with the old pane.
    if (QWidget *button = ui.toolbar->widgetForAction(next))
        button->setFocus(Qt::TabFocusReason);
}

void MWPreferencesWindowController::selectItem(const QString &identifier)
{
    // Stored even when no item can be checked yet, so updateToolbar can check it later.
    m_selectedItemIdentifier = identifier;
    if (identifier == kGeneral)
        ui.actionGeneral->setChecked(true);
    else if (identifier == kAbout)
        ui.actionAbout->setChecked(true);
    else if (identifier == kNotifications && m_notificationsItem)
        m_notificationsItem->setChecked(true);
}

QString MWPreferencesWindowController::selectedItemIdentifier() const
{
    return m_selectedItemIdentifier;
}

QWidget *MWPreferencesWindowController::generalView() const
{
    // Null until windowDidLoad has made the General pane.
    return m_generalViewController ? m_generalViewController->view() : nullptr;
}

void MWPreferencesWindowController::openGeneral()
{
    // The result is dropped; the call makes sure the window exists before the item is selected and
    // the pane shown.
    window();
    selectItem(kGeneral);
    QWidget *view = generalView();
    if (!view)
        return;
    // The pane refreshes itself before it is measured and shown, and hears it has appeared only
    // afterwards.
    m_generalViewController->mw_viewWillAppear();
    setCurrentView(view);
    m_generalViewController->mw_viewDidAppear();
}

void MWPreferencesWindowController::openNotifications()
{
    window();
    selectItem(kNotifications);
    // Made on the first visit and kept, so the pane keeps its state between visits.
    if (!m_notificationsViewController)
        m_notificationsViewController
            = MWViewController::controller<APNotificationsPreferencesViewController>(m_preferences.data());
    m_notificationsViewController->setWindow(window());
    m_notificationsViewController->mw_viewWillAppear();
    setCurrentView(m_notificationsViewController->view());
    m_notificationsViewController->mw_viewDidAppear();
}

void MWPreferencesWindowController::openAbout()
{
    // Opened from the toolbar, the switch is animated.
    openAbout(true);
}

void MWPreferencesWindowController::openAbout(bool animated)
{
    window();
    selectItem(kAbout);
    if (!m_aboutViewController)
        m_aboutViewController = MWViewController::controller<MWAboutViewController>();
    m_aboutViewController->setWindow(window());
    m_aboutViewController->mw_viewWillAppear();
    setCurrentView(m_aboutViewController->view(), animated);
    m_aboutViewController->mw_viewDidAppear();
}

void MWPreferencesWindowController::setCurrentView(QWidget *view)
{
    setCurrentView(view, true);
}

void MWPreferencesWindowController::setCurrentView(QWidget *view, bool animated)
{
    // Reopening the pane already shown does nothing, so it is not faded again.
    if (!view || view == m_currentView)
        return;
    // Nothing is animated in a window nobody sees.
    if (!window()->isVisible())
        animated = false;
    // The first pane ever shown is never animated, since nothing is being replaced.
    const bool hadView = !m_currentView.isNull();
    if (hadView) {
        m_currentView->removeEventFilter(this);
        // The old pane is only hidden; it stays under the content view and belongs to its
        // controller.
        m_currentView->hide();
    } else {
        animated = false;
    }

    view->setParent(ui.contentView);
    // The pane takes its preferred size before the window is sized from it.
    view->adjustSize();
    view->move(0, 0);
    resizeWindowTo(view->size(), animated);
    view->show();
    if (hadView && animated)
        fadeIn(view, kFadeMilliseconds);

    m_currentView = view;
    // Lets eventFilter tell the pane's own later resizes from the one made here.
    m_currentViewSize = view->size();
    // Installed last, so the resizes made above do not start currentViewFrameDidChange.
    view->installEventFilter(this);
}

void MWPreferencesWindowController::fadeIn(QWidget *view, int milliseconds)
{
    if (m_fade)
        m_fade->stop();
    // setGraphicsEffect takes ownership and deletes any effect the view had before.
    auto *effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(0);
    view->setGraphicsEffect(effect);
    // The animation belongs to the effect, so it goes when the effect is removed.
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(milliseconds);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Without the effect the pane paints straight to the window again.
    connect(fade, &QPropertyAnimation::finished, view, [view] { view->setGraphicsEffect(nullptr); });
    m_fade = fade;
    // The animation deletes itself when it stops, and the guarded m_fade then reads null, so
    // isFading turns false.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

bool MWPreferencesWindowController::isFading() const
{
    return m_fade && m_fade->state() == QAbstractAnimation::Running;
}

void MWPreferencesWindowController::resizeWindowTo(QSize paneSize, bool animated)
{
    QWidget *window = this->window();
    // A hidden window's toolbar is not visible yet, so its height is still counted. A 400 x 300
    // pane with a 40-pixel toolbar hint gives a 400 x 340 window.
    const int toolbarHeight
        = ui.toolbar->isVisible() || !window->isVisible() ? ui.toolbar->sizeHint().height() : 0;
    const QSize size(paneSize.width(), paneSize.height() + toolbarHeight);
    // The window takes the pane's size and keeps it: panes are laid out for one size.
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (!window->isVisible()) {
        window->resize(size);
        window->setFixedSize(size);
        return;
    }
    // With an animation, the size is fixed only when it finishes, so the animation is not held at
    // the old size; without one it is fixed at once.
    QPropertyAnimation *animation = mw_setContentSize(window, size, animated);
    if (animation)
        connect(
            animation, &QPropertyAnimation::finished, window, [window, size] { window->setFixedSize(size); });
    else
        window->setFixedSize(size);
}

void MWPreferencesWindowController::currentViewFrameDidChange()
{
    QWidget *view = m_currentView;
    if (!view)
        return;
    // Removed while the pane is moved and the window resized, so those changes do not schedule yet
    // another follow-up.
    view->removeEventFilter(this);
    m_currentViewSize = view->size();
    view->move(0, 0);
    const bool animated = window()->isVisible();
    resizeWindowTo(view->size(), animated);
    // A pane's own size change fades over 250 ms, longer than a pane switch.
    if (animated)
        fadeIn(view, 250);
    view->installEventFilter(this);
}

void MWPreferencesWindowController::showWindow()
{
    QWidget *window = this->window();
    // Only the minimised bit is cleared, so other state such as maximised is kept.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

bool MWPreferencesWindowController::isWindowVisible() const
{
    if (!isWindowLoaded())
        return false;
    // window() is not const, hence the cast; the window is known to be loaded here.
    QWidget *window = const_cast<MWPreferencesWindowController *>(this)->window();
    return window->isVisible() && !window->isMinimized();
}

bool MWPreferencesWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Comparing with the recorded size ignores the resizes setCurrentView makes itself. The
    // deferred check runs again, since the pane may be gone or back at its recorded size by then.
    if (watched == m_currentView && event->type() == QEvent::Resize
        && m_currentView->size() != m_currentViewSize) {
        // A pane changed its own size: follow it once this resize is through.
        QTimer::singleShot(0, this, [this] {
            if (m_currentView && m_currentView->size() != m_currentViewSize)
                currentViewFrameDidChange();
        });
    } else if (isWindowLoaded() && watched == window()) {
        switch (event->type()) {
        case QEvent::Hide:
        // A close that goes through also hides the window, so the signal is sent on Hide alone and
        // not twice.
        case QEvent::Close:
            // What the user changed is kept when the window goes away.
            if (m_notificationsViewController)
                m_notificationsViewController->flushPendingChanges();
            if (event->type() == QEvent::Hide)
                Q_EMIT windowVisibilityChanged();
            break;
        case QEvent::Show:
        // State changes cover minimising and restoring, which isWindowVisible takes into account.
        case QEvent::WindowStateChange:
            Q_EMIT windowVisibilityChanged();
            break;
        default:
            break;
        }
    }
    // Nothing is filtered out; the base class still sees every event.
    return MWWindowController::eventFilter(watched, event);
}

#include "moc_MWPreferencesWindowController.cpp"
