/*
 * Runs the main panel: a toolbar with dock, keep-above and settings buttons, a content area
 * showing either the module list or the tips page, and a settings menu shared with the tray icon.
 * windowDidLoad builds all of this once. Other entry points call window() first so that it has
 * run. The window's height always comes from the current page's height plus fixed toolbar and
 * margin heights, and the event filter turns a page's height change into a window resize. Menu
 * actions follow whether the core allows the main window; the dock item also needs a window system
 * that lets the app place windows.
 */
#include "APMainWindowController.h"

#include "APHistoryModule.h"
#include "APModuleListViewController.h"
#include "APTipsViewController.h"
#include "MWAppearancePalette.h"
#include "MWButton.h"
#include "MWCore.h"
#include "MWNotificationCenter.h"
#include "MWPreferences.h"
#include "MWViewController.h"
#include "PLAppearance.h"
#include "PLLogCategories.h"
#include "PLWindowSystem.h"
#include "STStatusItem.h"
#include "STTransparentPanel.h"
#include "STWindowBackgroundView.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>

APMainWindowController::APMainWindowController(const APMainWindowContext &context, QObject *parent)
    : STDockableWindowController(context.preferences, context.core, context.notificationCenter, parent)
    , m_context(context)
{ }

APMainWindowController::~APMainWindowController()
{
    // The menu is owned here, so a status item still holding it is told to drop it before it is
    // destroyed. A menu the item got elsewhere is left alone.
    if (statusItem() && statusItem()->contextMenu() == m_settingsMenu.get())
        statusItem()->setContextMenu(nullptr);
    if (m_currentView)
        m_currentView->removeEventFilter(this);
}

int APMainWindowController::windowHeightForPage(int pageHeight)
{
    // windowHeightForPage(0) is the window's fixed overhead, which pageHeightForArea subtracts
    // from the screen area.
    return contentTop + pageHeight + contentBottomMargin;
}

int APMainWindowController::pageHeightForArea(int availableHeight)
{
    // Never below minimumPageHeight, even on a screen too short to fit it.
    return std::max(minimumPageHeight, availableHeight - windowHeightForPage(0));
}

void APMainWindowController::availableAreaDidChange()
{
    // Two pixels short of the area: at a fractional scale the window's
    // device pixels round up to one or two beyond it.
    if (!m_moduleList || !m_moduleList->isViewLoaded())
        return;
    // The cap goes on the module list rather than on the window, since the window follows the
    // page's height.
    m_moduleList->setMaximumHeight(pageHeightForArea(availableArea().height() - 2));
    // A hidden page hears of its new height only once it shows, and the
    // window must map at its new size, not grow past the screen first.
    if (m_currentView && window()->height() != windowHeightForPage(m_currentView->height()))
        currentViewHeightDidChange();
}

void APMainWindowController::showPowerHistory()
{
    // Refused outright while the core does not allow the main window.
    if (m_core && !m_core->canShowMainWindow())
        return;
    // Loads the window, and with it the module list, before the list is asked for its history
    // module.
    window();
    if (APHistoryModule *history = m_moduleList ? m_moduleList->module<APHistoryModule>() : nullptr)
        history->showMore();
    else
        actuallyShowWindow(true); // no battery: the window says so
}

void APMainWindowController::windowDidLoad()
{
    STTransparentPanel *panel = this->panel();
    m_ui.setupUi(backgroundView());
    backgroundView()->setShowsBottomContentBorder(false);
    // Sized from the page's designed height by the same formula used later, before the base
    // class's own load runs.
    panel->resize(windowWidth, windowHeightForPage(m_ui.contentView->height()));
    STDockableWindowController::windowDidLoad();

    m_ui.dockButton->setTemplateImage(true);
    m_ui.anchoredButton->setTemplateImage(true);
    m_ui.settingsButton->setTemplateImage(true);
    m_ui.settingsButton->setImageNamed(QStringLiteral("icon-settings"));
    for (MWButton *button : {m_ui.dockButton, m_ui.anchoredButton, m_ui.settingsButton})
        button->setIconSize(QSize(16, 16));
    connect(m_ui.dockButton, &QAbstractButton::clicked, this, [this] { toggleDocked(); });
    connect(m_ui.anchoredButton, &QAbstractButton::clicked, this, [this] { toggleAnchored(); });
    connect(m_ui.settingsButton, &QAbstractButton::clicked, this, [this] { openSettingsMenu(); });
    m_ui.backButton->setTemplateImage(true);
    m_ui.backButton->setImageNamed(QStringLiteral("icon-back"));
    m_ui.backButton->setIconSize(QSize(16, 16));
    connect(m_ui.backButton, &QAbstractButton::clicked, this, [this] { showModuleList(); });
    // Esc leaves the tips first; only on the modules does it hide the window.
    m_backShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), panel, this,
        &APMainWindowController::showModuleList, Qt::WindowShortcut);
    // Off until the tips page shows: showTips turns it on and showModuleList turns it off.
    m_backShortcut->setEnabled(false);
    // The tray icon takes no keyboard focus, so the window offers the
    // preferences by the key polished applications use for them.
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), panel, this, &APMainWindowController::openSettings,
        Qt::WindowShortcut);
    // Without window placement, both the dock and keep-above buttons are disabled. The menu's dock
    // item is disabled likewise in buildSettingsMenu and setMenuEnabled.
    if (!PLWindowSystem::canPlaceWindows()) {
        qCInfo(lcWindow).noquote() << QStringLiteral(
            "The window system places windows itself: the window floats, without "
            "an arrow and without staying above others");
        m_ui.anchoredButton->setEnabled(false);
        m_ui.anchoredButton->setToolTip(
            QStringLiteral("This desktop places Ampora's window itself, so it cannot be kept above others"));
        m_ui.dockButton->setEnabled(false);
    }

    if (m_preferences) {
        connect(m_preferences, &MWPreferences::isDockedChanged, this, [this] { updateToolbarButtons(); });
        connect(
            m_preferences, &MWPreferences::shouldKeepAboveChanged, this, [this] { updateToolbarButtons(); });
    }
    if (m_context.appearance)
        connect(m_context.appearance, &PLAppearance::darkModeChanged, this,
            &APMainWindowController::applyAppearance);
    if (m_core)
        connect(m_core, &MWCore::canShowMainWindowChanged, this, &APMainWindowController::setMenuEnabled);

    // The menu is built before applyAppearance, which colours it too, and before
    // updateDockMenuItemTitle, which renames its dock item.
    buildSettingsMenu();
    applyAppearance();
    updateDockMenuItemTitle();
    updateToolbarButtons();

    // Only what the modules need is passed on. The notification centre is the base class's own,
    // not the context's.
    APModuleContext modules;
    modules.battery = m_context.battery;
    modules.preferences = m_context.preferences;
    modules.notificationCenter = m_center;
    modules.appearance = m_context.appearance;
    modules.snapshotStore = m_context.snapshotStore;
    modules.timeZoneWatcher = m_context.timeZoneWatcher;
    m_moduleList = MWViewController::controller<APModuleListViewController>(modules);
    // Caps the list's height before it is first shown, so the window's first size already fits the
    // screen.
    availableAreaDidChange();
    setCurrentViewController(m_moduleList.get());

    if (statusItem())
        statusItem()->setContextMenu(m_settingsMenu.get());
}

void APMainWindowController::setStatusItem(STStatusItem *item)
{
    // The old item gives the menu back only if it still holds this one.
    if (statusItem() && statusItem() != item && statusItem()->contextMenu() == m_settingsMenu.get())
        statusItem()->setContextMenu(nullptr);
    STDockableWindowController::setStatusItem(item);
    if (item && m_settingsMenu)
        item->setContextMenu(m_settingsMenu.get());
}

void APMainWindowController::applyAppearance()
{
    // Without an appearance source, the application palette decides between dark and light.
    const bool dark = m_context.appearance ? m_context.appearance->isDarkMode() : mw_isDark(qApp->palette());
    const QPalette palette = mw_appearancePalette(dark);
    window()->setPalette(palette);
    if (m_settingsMenu)
        m_settingsMenu->setPalette(palette);
}

void APMainWindowController::buildSettingsMenu()
{
    m_settingsMenu = std::make_unique<QMenu>();
    m_settingsMenu->setAccessibleName(QStringLiteral("Ampora"));
    // GNOME's AppIndicator opens this menu on a plain click and never
    // reports the click itself, so the window must be reachable from here.
    m_showMenuItem = m_settingsMenu->addAction(
        QStringLiteral("&Show Ampora"), this, &APMainWindowController::showWindowFromMenu);
    m_toggleDockMenuItem
        = m_settingsMenu->addAction(QStringLiteral("&Undock Window"), this, [this] { toggleDocked(); });
    m_toggleDockMenuItem->setEnabled(PLWindowSystem::canPlaceWindows());
    // Each section's separator marks its end, and addSettingsMenuAction inserts before it, so
    // later items of a section land in order above the separator. Quit maps to null, and inserting
    // before null appends at the end of the menu.
    m_sectionEnds.insert(MenuSection::Window, m_settingsMenu->addSeparator());
    m_sectionEnds.insert(MenuSection::Preferences, m_settingsMenu->addSeparator());
    m_sectionEnds.insert(MenuSection::Help, m_settingsMenu->addSeparator());
    m_settingsMenu->addAction(QStringLiteral("&Quit Ampora"), this, &APMainWindowController::quitApp);
    m_sectionEnds.insert(MenuSection::Quit, nullptr);
    setMenuEnabled(!m_core || m_core->canShowMainWindow());
}

QMenu *APMainWindowController::settingsMenu()
{
    // Loads the window, which builds the menu, because callers may ask before the window has ever
    // been shown.
    window();
    return m_settingsMenu.get();
}

QAction *APMainWindowController::addSettingsMenuAction(
    MenuSection section, const QString &title, std::function<void()> handler)
{
    QMenu *menu = settingsMenu();
    auto *action = new QAction(title, menu);
    // An empty handler does nothing when triggered, instead of calling an empty std::function.
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] {
        if (handler)
            handler();
    });
    // A section with no entry also gives null here, which appends the action at the end.
    menu->insertAction(m_sectionEnds.value(section), action);
    // Starts in the same enabled state that setMenuEnabled would give it.
    action->setEnabled(!m_core || m_core->canShowMainWindow());
    return action;
}

void APMainWindowController::setMenuEnabled(bool enabled)
{
    if (!m_settingsMenu)
        return;
    for (QAction *action : m_settingsMenu->actions()) {
        if (action->isSeparator())
            continue;
        // Separators are skipped. The dock item also needs window placement, as in
        // buildSettingsMenu.
        action->setEnabled(enabled && (action != m_toggleDockMenuItem || PLWindowSystem::canPlaceWindows()));
    }
}

void APMainWindowController::layoutContent()
{
    const QSize size = window()->size();
    // The toolbar sits inside the side margin, and its height stops one pixel short of contentTop.
    m_ui.toolbarView->setGeometry(contentSideMargin, contentSideMargin, size.width() - 2 * contentSideMargin,
        contentTop - contentSideMargin - 1);
    // The tips toolbar takes the same frame, so the cross-fade swaps the two in place.
    m_ui.tipsToolbarView->setGeometry(m_ui.toolbarView->geometry());
    // Clamped at zero, so a window shorter than its chrome gives an empty area rather than a
    // negative height.
    m_ui.contentView->setGeometry(contentSideMargin, contentTop, size.width() - 2 * contentSideMargin,
        std::max(0, size.height() - contentTop - contentBottomMargin));
    // Only the width is imposed on the page. Its height stays its own, because the page's height
    // drives the window's height.
    if (m_currentView && m_currentView->width() != m_ui.contentView->width())
        m_currentView->resize(m_ui.contentView->width(), m_currentView->height());
}

void APMainWindowController::setCurrentViewController(MWViewController *controller, bool animated)
{
    if (!controller || controller == m_currentViewController)
        return;
    // Held as a QPointer, so an old controller destroyed during the callbacks below reads as null.
    QPointer<MWViewController> old = m_currentViewController.data();
    if (old) {
        // Order of calls: the old page hears it will go, then the new page hears it will come. The
        // old page hears it has gone only after the new one is in place and has appeared.
        old->mw_viewWillDisappear();
        old->setWindow(nullptr);
    }
    controller->mw_viewWillAppear();
    controller->setWindow(window());
    setCurrentView(controller->view(), animated);
    controller->mw_viewDidAppear();
    if (old)
        old->mw_viewDidDisappear();
    m_currentViewController = controller;
}

void APMainWindowController::setCurrentView(QWidget *view, bool animated)
{
    if (!view || view == m_currentView)
        return;
    window();
    // The first page sizes the window without animation and without a fade.
    const bool first = !m_currentView;
    if (m_currentView) {
        m_currentView->removeEventFilter(this);
        m_currentView->hide();
        // Back to its controller, which keeps it until it is shown again.
        m_currentView->setParent(nullptr);
    }
    view->setParent(m_ui.contentView);
    // The page gets the full content width at its own height, and resizeWindow then fits the
    // window around that height.
    view->setGeometry(0, 0, m_ui.contentView->width(), view->height());
    resizeWindow(QSize(window()->width(), windowHeightForPage(view->height())), !first && animated);
    layoutContent();
    if (!first && animated && fadesAllowed()) {
        auto *effect = new QGraphicsOpacityEffect(view);
        effect->setOpacity(0);
        view->setGraphicsEffect(effect);
        auto *fadeIn = new QPropertyAnimation(effect, "opacity", view);
        fadeIn->setDuration(fadeMs);
        fadeIn->setEndValue(1.0);
        // The effect is dropped once the fade ends, so the page paints without it from then on.
        connect(fadeIn, &QPropertyAnimation::finished, view, [view] { view->setGraphicsEffect(nullptr); });
        fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
    }
    view->show();
    m_currentView = view;
    // The filter is installed after the page has been placed and sized, so those changes do not
    // come back as a height change.
    view->installEventFilter(this);
}

void APMainWindowController::currentViewHeightDidChange()
{
    // Only the page's height moves the window; the window's own resizing
    // of the page's width must not come back here.
    resizeWindow(QSize(window()->width(), windowHeightForPage(m_currentView->height())), true);
    layoutContent();
    // Keeps the page at the content area's origin after the resize.
    if (m_currentView->pos() != QPoint(0, 0))
        m_currentView->move(0, 0);
}

void APMainWindowController::showModuleList()
{
    // Nothing to do without a list, or when the list is already the page on show.
    if (!m_moduleList || m_currentViewController == m_moduleList.get())
        return;
    m_backShortcut->setEnabled(false);
    crossFadeToolbars(m_ui.tipsToolbarView, m_ui.toolbarView);
    setCurrentViewController(m_moduleList.get());
    // The tips controller is destroyed only after the list has replaced its page.
    m_tipsViewController.reset();
}

void APMainWindowController::showTips()
{
    window();
    // A new tips controller each time; showModuleList discards it.
    auto tips = MWViewController::controller<APTipsViewController>();
    // The same height as the modules, so the window keeps its size.
    QWidget *page = tips->view();
    page->resize(page->width(), m_moduleList->view()->height());
    // Cross-fades only when the tips toolbar is not already the only one shown, so a repeated call
    // does not replay the fade.
    if (!m_ui.tipsToolbarView->isVisible() || m_ui.toolbarView->isVisible())
        crossFadeToolbars(m_ui.toolbarView, m_ui.tipsToolbarView);
    setCurrentViewController(tips.get());
    m_tipsViewController = std::move(tips);
    m_backShortcut->setEnabled(true);
    // Asking for tips while the window is hidden also opens the window.
    if (!isShown() && (!m_core || m_core->canShowMainWindow()))
        actuallyShowWindow(true);
}

void APMainWindowController::crossFadeToolbars(QWidget *from, QWidget *to)
{
    // A fade still running is deleted before a new one starts, so two groups never animate the
    // same toolbars.
    if (m_toolbarFade)
        delete m_toolbarFade.data();
    to->setGeometry(m_ui.toolbarView->geometry());
    to->raise();
    to->show();
    if (!window()->isVisible()) {
        // Nobody would see it: no animation, nothing painted.
        to->setGraphicsEffect(nullptr);
        from->setGraphicsEffect(nullptr);
        from->hide();
        return;
    }
    auto *group = new QParallelAnimationGroup(this);
    // from runs from opacity 1 to 0, and to runs from 0 to 1: its end value is 1.0 - 0.0 = 1.
    for (auto [widget, start] : {std::pair {from, 1.0}, std::pair {to, 0.0}}) {
        auto *effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(start);
        widget->setGraphicsEffect(effect);
        auto *animation = new QPropertyAnimation(effect, "opacity", group);
        animation->setDuration(fadeMs);
        animation->setEndValue(1.0 - start);
        group->addAnimation(animation);
    }
    connect(group, &QAbstractAnimation::finished, this, [from, to] {
        from->hide();
        from->setGraphicsEffect(nullptr);
        to->setGraphicsEffect(nullptr);
    });
    // m_toolbarFade is a QPointer, so it reads as null once the group deletes itself on stopping.
    m_toolbarFade = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

bool APMainWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_currentView.data() && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        // Only height changes count. Width changes come from layoutContent, and following them
        // would loop back here.
        if (resize->size().height() != resize->oldSize().height())
            currentViewHeightDidChange();
    } else if (isWindowLoaded() && watched == window() && event->type() == QEvent::Resize) {
        // A resize of the window itself lays the content out again.
        layoutContent();
    }
    return STDockableWindowController::eventFilter(watched, event);
}

void APMainWindowController::toggleDocked()
{
    STDockableWindowController::toggleDocked();
    // The menu item's title follows the new docked state.
    updateDockMenuItemTitle();
}

void APMainWindowController::actuallyShowWindow(bool animated)
{
    STDockableWindowController::actuallyShowWindow(animated);
    // Posted after every show, which is what lets an open history window come forward with the
    // main window.
    if (m_center)
        m_center->postNotificationName(APNotificationWindowDidShow, window());
}

void APMainWindowController::showWindowFromMenu()
{
    if (m_core && !m_core->canShowMainWindow())
        return;
    actuallyShowWindow(true);
}

void APMainWindowController::toggleAnchored()
{
    if (m_preferences)
        m_preferences->toggleAnchored();
}

void APMainWindowController::openSettingsMenu()
{
    // Loads the window first, through settingsMenu, so the menu exists.
    QMenu *menu = settingsMenu();
    // From the keyboard the pointer may be anywhere: open under the button.
    const QPoint under = m_ui.settingsButton->mapToGlobal(QPoint(0, m_ui.settingsButton->height()));
    const bool pointerOnButton
        = m_ui.settingsButton->rect().contains(m_ui.settingsButton->mapFromGlobal(QCursor::pos()));
    // Opened with the pointer on the button, the menu appears at the pointer.
    menu->popup(pointerOnButton ? QCursor::pos() : under);
}

void APMainWindowController::openSettings()
{
    if (m_center)
        m_center->postNotificationName(APNotificationOpenPreferences);
}

void APMainWindowController::quitApp()
{
    QCoreApplication::quit();
}

void APMainWindowController::updateDockMenuItemTitle()
{
    if (m_toggleDockMenuItem)
        m_toggleDockMenuItem->setText(
            isDocked() ? QStringLiteral("&Undock Window") : QStringLiteral("&Dock Window"));
}

void APMainWindowController::updateToolbarButtons()
{
    // Preferences decide when present; otherwise the controller's own docked state does.
    const bool docked = m_preferences ? m_preferences->isDocked() : isDocked();
    const bool above = m_preferences && m_preferences->shouldKeepAbove();
    m_ui.dockButton->setImageNamed(docked ? QStringLiteral("icon-undock") : QStringLiteral("icon-dock"));
    const QString dockTitle = docked ? QStringLiteral("Undock Window") : QStringLiteral("Dock Window");
    m_ui.dockButton->setToolTip(dockTitle);
    m_ui.dockButton->setAccessibleName(dockTitle);
    m_ui.anchoredButton->setImageNamed(
        above ? QStringLiteral("icon-anchored-selected") : QStringLiteral("icon-anchored"));
    // The checked state mirrors the keep-above preference, shown through both the icon and the
    // accessible description.
    m_ui.anchoredButton->setState(above ? Qt::Checked : Qt::Unchecked);
    m_ui.anchoredButton->setAccessibleDescription(above ? QStringLiteral("On") : QStringLiteral("Off"));
}

void APMainWindowController::resetDockWindow()
{
    if (isDocked())
        repositionDockedWindow();
}

void APMainWindowController::resetWindow()
{
    if (isDocked()) {
        resetDockWindow();
        return;
    }
    QWidget *window = this->window();
    // Falls back to the primary screen while the window has none. With no screen at all, nothing
    // moves.
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Centred in the available area. For example, a 1920 by 1040 area and a 400 by 600 window give
    // offsets of (1920 - 400) / 2 = 760 and (1040 - 600) / 2 = 220 from the area's origin.
    window->move(
        area.x() + (area.width() - window->width()) / 2, area.y() + (area.height() - window->height()) / 2);
    // Remembered at once: the window may be hidden, and then no move is noted.
    if (m_preferences)
        m_preferences->setUndockedFrame(stringFromPosition(window->pos()));
}

#include "moc_APMainWindowController.cpp"
