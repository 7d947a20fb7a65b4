#pragma once

#include "MWWindowController.h"
#include "STDockPlacement.h"
#include "STStatusItem.h"
#include "STStatusItemDelegate.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <optional>

class MWCore;
class MWNotificationCenter;
class MWPreferences;
class STTransparentPanel;
class STWindowBackgroundView;
class QVariantAnimation;

// Runs the main window as a panel that hangs under the status item
// ("docked": under the icon with an arrow pointing at it, not movable) or
// floats free ("undocked": dragged by its background, its position
// remembered). It shows and hides the window, hides the docked window when
// it loses the focus (a floating one stays where the user put it), keeps it
// above other windows on request, and follows the icon, the screens and the
// colour scheme.
//
// Docking and undocking only move the window; only showing shows it.
// Hidden means unmapped. Fades run only where a compositor runs.
class STDockableWindowController : public MWWindowController, public STStatusItemDelegate
{
    Q_OBJECT

public:
    // A click on the icon this soon after the window hid itself for losing
    // the focus to the panel is the same gesture: it must not show it again.
    static constexpr int clickAfterAutoHideMs = 300;
    static constexpr int fadeMs = 200;
    // How long a docked window waits to be shown for a panel that is still
    // taking the icon in (at login, Ampora may start before the tray has
    // placed it); then it shows at the fallback corner and moves under the
    // icon once the panel tells where it is.
    static constexpr int anchorWaitMs = 1500;

    STDockableWindowController(
        MWPreferences *preferences, MWCore *core, MWNotificationCenter *center, QObject *parent = nullptr);
    ~STDockableWindowController() override;

    STStatusItem *statusItem() const { return m_statusItem; }
    virtual void setStatusItem(STStatusItem *item);
    // The preferences window's controller, once made; not owned.
    MWWindowController *preferencesWindowController() const { return m_preferencesWindowController; }
    void setPreferencesWindowController(MWWindowController *controller);

    STTransparentPanel *panel();
    STWindowBackgroundView *backgroundView();

    bool isDocked() const { return m_docked; }
    bool canHide() const { return m_canHide; }
    // Visible and not on its way out.
    bool isShown() const;

    virtual void toggleDocked();
    void dockWindow(bool animated);
    void undockWindow(bool animated);
    // Where the docked window belongs now, for its current size.
    STDockPlacement dockedWindowFrame() const;
    STDockAnchor anchor() const;
    // The available area of the screen the window belongs on: the icon's
    // screen while docked, the window's own while floating.
    QRect availableArea() const;
    void repositionDockedWindow();
    // Shows the window; a docked window whose icon the panel is about to
    // place waits for it (at most anchorWaitMs), so it opens in its place.
    virtual void actuallyShowWindow(bool animated);
    bool isWaitingForAnchor() const { return m_showPending; }
    void actuallyHideWindow(bool animated);
    void setWindowLevel();
    void enableAutoHide();
    void disableAutoHide();

    // STStatusItemDelegate
    void menuIconWasClicked() override;
    std::optional<bool> menuShouldShow() override;

    // The undocked position as stored ("x,y"); none for a malformed value.
    static std::optional<QPoint> positionFromString(const QString &text);
    static QString stringFromPosition(const QPoint &position);
    // A saved position moved just enough that the window's width and its
    // toolbar lie inside `available`.
    static QPoint clampedUndockedPosition(
        const QPoint &position, const QSize &window, const QRect &available);

Q_SIGNALS:
    void dockedChanged(bool docked);

protected:
    QWidget *makeWindow() override;
    void windowDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Resizes the window to `size`, keeping it under the icon when docked
    // and its top edge otherwise.
    void resizeWindow(const QSize &size, bool animated);
    bool fadesAllowed() const;

    MWPreferences *m_preferences;
    MWCore *m_core;
    MWNotificationCenter *m_center;

    // The screens' available areas may have changed (a panel came or went,
    // a screen was added or removed, the window moved to another screen).
    virtual void availableAreaDidChange() { }

private:
    QScreen *anchorScreen() const;
    void applyPlacement(const STDockPlacement &placement);
    bool shouldWaitForAnchor() const;
    void statusItemDidMove();
    void showWindowNow(bool animated);
    void cancelPendingShow();
    void windowDidMove();
    // A docked window that the window manager put elsewhere than asked
    // points at nothing: it loses its arrow until it is where it was put.
    void dockedWindowWasMovedTo(const QPoint &position);
    static void askToFloat(QWidget *window);
    void windowDidBecomeKey();
    void windowDidResignKey();
    // Whether losing the focus now hides the window (docked, and nothing
    // asks to keep it).
    bool shouldAutoHide() const;
    qint64 clickAfterAutoHide() const;
    bool preferencesWindowIsVisible() const;
    void bringPreferencesWindowForward();
    void fade(double to, std::function<void()> done);
    void updateTaskbarPresence();
    void restoreUndockedPosition();
    void centreOn(const QScreen *screen);
    void followScreens();

    QPointer<STStatusItem> m_statusItem;
    QPointer<MWWindowController> m_preferencesWindowController;
    bool m_docked = true;
    bool m_canHide = true;
    bool m_hiding = false;
    bool m_placing = false;
    // Where the last docking put the window, and whether it had an arrow there.
    QPoint m_placedPosition;
    bool m_placedWithArrow = false;
    quint64 m_fadeGeneration = 0;
    QPointer<QVariantAnimation> m_fade;
    QElapsedTimer m_lastAutoHide;
    QElapsedTimer m_lastResignKey;
    QTimer m_moveEndTimer;
    QTimer m_anchorWaitTimer;
    bool m_showPending = false;
    bool m_pendingShowAnimated = false;
    // A panel that let the wait run out once is not waited for again.
    bool m_anchorWaitRanOut = false;
};
