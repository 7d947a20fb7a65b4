#pragma once

#include "APMainWindowContext.h"
#include "APNotificationNames.h"
#include "STDockableWindowController.h"
#include "ui_APMainWindowController.h"

#include <QPointer>
#include <functional>
#include <memory>

class APModuleListViewController;
class APTipsViewController;
class MWViewController;
class QAbstractAnimation;
class QAction;
class QMenu;
class QShortcut;

// The main window: the dockable panel with a toolbar (dock, keep above,
// settings), a content area that shows one page at a time (the module list
// at first), and the settings menu, which is also the panel icon's menu.
// The window's height follows the page's.
class APMainWindowController : public STDockableWindowController
{
    Q_OBJECT

public:
    // The settings menu's groups, top to bottom; each ends in a separator.
    enum class MenuSection {
        Window, // Show Ampora, Dock/Undock Window
        Preferences, // Preferences…
        Help, // tips, help, support, rating, welcome
        Quit,
    };

    static constexpr int windowWidth = 340;
    static constexpr int contentTop = 44;
    static constexpr int contentBottomMargin = 10;
    static constexpr int contentSideMargin = 10;
    // However small the screen, the page keeps this much room (it scrolls).
    static constexpr int minimumPageHeight = 160;

    explicit APMainWindowController(const APMainWindowContext &context, QObject *parent = nullptr);
    ~APMainWindowController() override;

    void setStatusItem(STStatusItem *item) override;
    void toggleDocked() override;
    void actuallyShowWindow(bool animated) override;

    Ui::APMainWindowController &layout() { return m_ui; }
    QWidget *toolbarView() { return m_ui.toolbarView; }
    QWidget *tipsToolbarView() { return m_ui.tipsToolbarView; }
    QWidget *contentView() { return m_ui.contentView; }

    QMenu *settingsMenu();
    QAction *toggleDockMenuItem() const { return m_toggleDockMenuItem; }
    QAction *showMainWindowMenuItem() const { return m_showMenuItem; }
    // Adds an item at the end of its group; it follows the menu's
    // enabled state (all items are disabled while the welcome window is open).
    QAction *addSettingsMenuAction(MenuSection section, const QString &title, std::function<void()> handler);

    APModuleListViewController *moduleListViewController() const { return m_moduleList.get(); }
    MWViewController *currentViewController() const { return m_currentViewController; }
    QWidget *currentView() const { return m_currentView; }
    // Shows the controller's view as the page: the window grows or shrinks to
    // it, keeping its place under the icon (or its top edge when undocked);
    // after the first page, the new one fades in. Nothing happens when it
    // is already shown.
    void setCurrentViewController(MWViewController *controller, bool animated = true);
    void setCurrentView(QWidget *view, bool animated = true);
    void showModuleList();
    // A fresh page of tips in place of the modules, with its own toolbar
    // (back button; Esc also goes back). From the menu of a hidden window it
    // shows the window too.
    void showTips();
    // The tips page while it is shown; none otherwise.
    APTipsViewController *tipsViewController() const { return m_tipsViewController.get(); }

    void toggleAnchored();
    void openSettingsMenu();
    void openSettings();
    void showWindowFromMenu();
    void quitApp();
    void updateDockMenuItemTitle();
    void updateToolbarButtons();
    void resetDockWindow();
    // Back under the icon when docked; to the middle of its screen when not.
    void resetWindow();
    // The window's height for a page of the given height.
    static int windowHeightForPage(int pageHeight);
    // The tallest page that lets the window fit the available height.
    static int pageHeightForArea(int availableHeight);
    // Opens the power history window, from the panel menu.
    void showPowerHistory();

protected:
    void windowDidLoad() override;
    void availableAreaDidChange() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSettingsMenu();
    void applyAppearance();
    void layoutContent();
    void currentViewHeightDidChange();
    void setMenuEnabled(bool enabled);
    void crossFadeToolbars(QWidget *from, QWidget *to);

    APMainWindowContext m_context;
    Ui::APMainWindowController m_ui;
    std::unique_ptr<QMenu> m_settingsMenu;
    QAction *m_showMenuItem = nullptr;
    QAction *m_toggleDockMenuItem = nullptr;
    QMap<MenuSection, QAction *> m_sectionEnds;
    std::unique_ptr<APModuleListViewController> m_moduleList;
    std::unique_ptr<APTipsViewController> m_tipsViewController;
    QShortcut *m_backShortcut = nullptr;
    QPointer<QAbstractAnimation> m_toolbarFade;
    QPointer<MWViewController> m_currentViewController;
    QPointer<QWidget> m_currentView;
};
