#pragma once

#include "MWWindowController.h"
#include "ui_MWPreferencesWindowController.h"

#include <QPointer>
#include <memory>

class APNotificationsPreferencesViewController;
class DMGeneralPreferencesViewController;
class MWAboutViewController;
class MWPreferences;
class PLAppearance;
class QAction;
class QPropertyAnimation;

// The preferences window: a toolbar of three panes (General, Notifications,
// About), one shown at a time. Switching panes resizes the window to the
// pane with its top edge kept and fades the pane in. Panes are made when
// first shown and kept, so each keeps its state between visits.
class MWPreferencesWindowController : public MWWindowController
{
    Q_OBJECT

public:
    using Layout = Ui::MWPreferencesWindowController;
    Layout ui;

    static constexpr int kFadeMilliseconds = 100;

    // `appearance` may be null: the window then keeps the desktop's palette.
    explicit MWPreferencesWindowController(
        MWPreferences *preferences, PLAppearance *appearance = nullptr, QObject *parent = nullptr);
    ~MWPreferencesWindowController() override;

    // "General", "Notifications", "About", in toolbar order.
    static QStringList toolbarSelectableItemIdentifiers();
    QString selectedItemIdentifier() const;
    QAction *notificationsItem() const { return m_notificationsItem; }

    void openGeneral();
    void openNotifications();
    void openAbout();
    void openAbout(bool animated);

    void setCurrentView(QWidget *view);
    void setCurrentView(QWidget *view, bool animated);
    QWidget *currentView() const { return m_currentView; }
    bool isFading() const;

    QWidget *generalView() const;
    DMGeneralPreferencesViewController *generalViewController() const
    {
        return m_generalViewController.get();
    }
    APNotificationsPreferencesViewController *notificationsViewController() const
    {
        return m_notificationsViewController.get();
    }
    MWAboutViewController *aboutViewController() const { return m_aboutViewController.get(); }

    // Shows the window in front, as the Preferences and About commands do.
    void showWindow();
    // Shown and not minimised: a minimised window is out of the user's way.
    bool isWindowVisible() const;

Q_SIGNALS:
    // The window was shown, hidden, minimised or restored.
    void windowVisibilityChanged();

protected:
    void windowDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateToolbar();
    void selectItem(const QString &identifier);
    // The pane `step` places after the one shown, wrapping round.
    void selectNeighbourPane(int step);
    void currentViewFrameDidChange();
    void resizeWindowTo(QSize paneSize, bool animated);
    void fadeIn(QWidget *view, int milliseconds);
    void applyAppearance();
    QAction *makeNotificationsItem();

    QPointer<MWPreferences> m_preferences;
    QPointer<PLAppearance> m_appearance;
    QPointer<QWidget> m_currentView;
    QSize m_currentViewSize;
    std::unique_ptr<DMGeneralPreferencesViewController> m_generalViewController;
    std::unique_ptr<APNotificationsPreferencesViewController> m_notificationsViewController;
    std::unique_ptr<MWAboutViewController> m_aboutViewController;
    QPointer<QAction> m_notificationsItem;
    QString m_selectedItemIdentifier;
    QPointer<QPropertyAnimation> m_fade;
    bool m_isLoaded = false;
    bool m_observingFrame = false;
};
