/*
 * Runs the main window either as a panel docked at the status item or as a free-floating window.
 * The docked frame comes from anchor(), which uses the item's reported geometry or its last click;
 * STDockPlacement computes the frame, and an arrow points at the icon. The floating position is
 * saved in preferences as "x,y" and restored only onto a screen that still exists. A show can wait
 * briefly for the anchor. On a translucent panel, shows and hides fade, and a generation counter
 * makes a superseded fade's completion do nothing. Losing focus hides only the docked window, and
 * recent-auto-hide and lost-focus timestamps let a late panel click mean "hide".
 */
#include "STDockableWindowController.h"

#include "APNotificationNames.h"
#include "MWCHappinessManager.h"
#include "MWCore.h"
#include "MWNotificationCenter.h"
#include "MWPreferences.h"
#include "PLLogCategories.h"
#include "PLPanelHost.h"
#include "PLStatusItemHost.h"
#include "PLWindowSystem.h"
#include "STStatusItem.h"
#include "STTransparentPanel.h"
#include "STWindowBackgroundView.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleHints>
#include <QVariantAnimation>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace {
// The window decides its taskbar presence itself; the app's taskbar
// switch leaves it alone.
const char *const kManagesTaskbarPresence = "_ampora_managesTaskbarPresence";
// A move that has been still this long has ended.
constexpr int kMoveSettleMs = 400;
} // namespace

STDockableWindowController::STDockableWindowController(
    MWPreferences *preferences, MWCore *core, MWNotificationCenter *center, QObject *parent)
    : MWWindowController(parent)
    , m_preferences(preferences)
    , m_core(core)
    , m_center(center)
{
    // Moves restart this timer, so windowDidMove saves the position once the window has been still
    // for kMoveSettleMs, not on every Move event of a drag.
    m_moveEndTimer.setSingleShot(true);
    m_moveEndTimer.setInterval(kMoveSettleMs);
    connect(&m_moveEndTimer, &QTimer::timeout, this, &STDockableWindowController::windowDidMove);
    m_anchorWaitTimer.setSingleShot(true);
    m_anchorWaitTimer.setInterval(anchorWaitMs);
    // Once this fires, m_anchorWaitRanOut stays true and nothing here sets it back, so
    // shouldWaitForAnchor defers no later show. A show deferred until now happens at whatever
    // placement is known, with the animation flag last asked for.
    connect(&m_anchorWaitTimer, &QTimer::timeout, this, [this] {
        m_anchorWaitRanOut = true;
        if (!m_showPending)
            return;
        m_showPending = false;
        showWindowNow(m_pendingShowAnimated);
    });
}

STDockableWindowController::~STDockableWindowController()
{
    // The delegate is cleared only if it still points here, so a controller that took the item
    // over keeps it.
    if (m_statusItem && m_statusItem->delegate() == this)
        m_statusItem->setDelegate(nullptr);
    if (m_center)
        m_center->removeObservers(this);
}

QWidget *STDockableWindowController::makeWindow()
{
    return new STTransparentPanel(PLWindowSystem::hasCompositor());
}

STTransparentPanel *STDockableWindowController::panel()
{
    // The cast relies on makeWindow having created the window as an STTransparentPanel.
    return static_cast<STTransparentPanel *>(window());
}

STWindowBackgroundView *STDockableWindowController::backgroundView()
{
    return panel()->backgroundView();
}

void STDockableWindowController::windowDidLoad()
{
    STTransparentPanel *panel = this->panel();
    panel->setProperty(kManagesTaskbarPresence, true);
    panel->installEventFilter(this);
    // The native window exists from here on, so its flags can be set
    // without mapping it.
    panel->winId();
    // A cancel request from the panel hides only the docked window; a floating one stays.
    connect(panel, &STTransparentPanel::cancelRequested, this, [this] {
        if (m_docked)
            actuallyHideWindow(true);
    });

    if (m_center) {
        // These notifications switch m_canHide, the first thing shouldAutoHide checks.
        m_center->addObserver(
            MWNotificationDisableWindowClosing, this, [this](const MWNotification &) { disableAutoHide(); });
        m_center->addObserver(
            MWNotificationEnableWindowClosing, this, [this](const MWNotification &) { enableAutoHide(); });
    }
    if (m_preferences) {
        connect(m_preferences, &MWPreferences::shouldKeepAboveChanged, this, [this] { setWindowLevel(); });
        connect(
            m_preferences, &MWPreferences::showDockIconChanged, this, [this] { updateTaskbarPresence(); });
    }
    followScreens();
    setWindowLevel();

    // Without preferences the window starts docked.
    m_docked = !m_preferences || m_preferences->isDocked();
    if (m_docked) {
        // After the app has decided whether to show the window at launch.
        QTimer::singleShot(10, this, [this] {
            if (m_docked)
                dockWindow(false);
        });
    } else {
        undockWindow(false);
    }
}

void STDockableWindowController::followScreens()
{
    // The docked frame depends on the screen's full and available geometry, so any change to the
    // available area places the window again.
    const auto watch = [this](QScreen *screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, [this] {
            availableAreaDidChange();
            repositionDockedWindow();
        });
    };
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    // watch is captured by value, so screens added later get the same connection as those present
    // at start.
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen *screen) {
        watch(screen);
        availableAreaDidChange();
        repositionDockedWindow();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] {
        // Later: the screen is still listed while this runs.
        QTimer::singleShot(0, this, [this] {
            availableAreaDidChange();
            if (m_docked)
                repositionDockedWindow();
            else
                restoreUndockedPosition();
        });
    });
}

void STDockableWindowController::setStatusItem(STStatusItem *item)
{
    if (m_statusItem && m_statusItem->delegate() == this)
        m_statusItem->setDelegate(nullptr);
    // Disconnecting from the old item and its host stops a replaced item's geometry changes from
    // moving the window.
    if (m_statusItem) {
        disconnect(m_statusItem, nullptr, this, nullptr);
        if (m_statusItem->host())
            disconnect(m_statusItem->host(), nullptr, this, nullptr);
    }
    m_statusItem = item;
    if (!item)
        return;
    item->setDelegate(this);
    if (item->host())
        connect(item->host(), &PLStatusItemHost::geometryChanged, this,
            &STDockableWindowController::statusItemDidMove);
    if (m_center)
        m_center->addObserver(
            STStatusItemLengthDidChangeNotification, this, [this, item](const MWNotification &n) {
                // Only length changes posted for this item move the window.
                if (n.object == item)
                    repositionDockedWindow();
            });
}

void STDockableWindowController::setPreferencesWindowController(MWWindowController *controller)
{
    m_preferencesWindowController = controller;
}

bool STDockableWindowController::isShown() const
{
    // A window in the middle of fading out counts as hidden, so a click during the fade shows it
    // again instead of hiding it twice.
    return isWindowLoaded() && const_cast<STDockableWindowController *>(this)->window()->isVisible()
        && !m_hiding;
}

STDockAnchor STDockableWindowController::anchor() const
{
    // The order is the host's non-empty reported rectangle, then the last click point, then a
    // zero-size report away from the origin. For example, a zero-size report at (1800,0) gives a
    // point there, while a zero rectangle at (0,0) is unknown.
    if (!m_statusItem)
        return STDockAnchor::unknown();
    const QRect reported = m_statusItem->host() ? m_statusItem->host()->geometry() : QRect();
    if (reported.isValid() && !reported.isEmpty())
        return STDockAnchor::rect(reported);
    if (const std::optional<QPoint> click = m_statusItem->lastClickPoint())
        return STDockAnchor::point(*click);
    if (reported.width() == 0 && reported.height() == 0 && reported.topLeft() != QPoint(0, 0))
        return STDockAnchor::point(reported.topLeft());
    return STDockAnchor::unknown();
}

QScreen *STDockableWindowController::anchorScreen() const
{
    const STDockAnchor where = anchor();
    QScreen *screen = nullptr;
    if (where.isKnown())
        screen = QGuiApplication::screenAt(QPoint(int(where.centreX()), int(where.centreY())));
    return screen ? screen : QGuiApplication::primaryScreen();
}

QRect STDockableWindowController::availableArea() const
{
    QScreen *screen = nullptr;
    // A floating window uses the screen under its centre and a docked one uses the anchor's
    // screen; 1024×768 at the origin is used only when no screen is found.
    if (!m_docked && isWindowLoaded()) {
        QWidget *window = const_cast<STDockableWindowController *>(this)->window();
        screen = QGuiApplication::screenAt(window->geometry().center());
    }
    if (!screen)
        screen = anchorScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

STDockPlacement STDockableWindowController::dockedWindowFrame() const
{
    const STDockAnchor where = anchor();
    const QScreen *screen = anchorScreen();
    const QRect full = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect available = screen ? screen->availableGeometry() : full;
    // Before the window loads, size and shape keep their default values, apart from the inset.
    const QSize size
        = isWindowLoaded() ? const_cast<STDockableWindowController *>(this)->window()->size() : QSize();
    STDockPlacement::Shape shape;
    if (isWindowLoaded()) {
        auto *self = const_cast<STDockableWindowController *>(this);
        shape.arrowHeight = self->backgroundView()->arrowHeight();
        shape.arrowWidth = self->backgroundView()->arrowWidth();
        shape.cornerRadius = self->backgroundView()->cornerRadius();
    }
    shape.inset = STWindowBackgroundView::inset;
    // Until the panel tells where the icon is (a StatusNotifierItem host
    // tells only where it was clicked), the window goes to the end of the
    // panel where the tray is.
    QRect panel;
    if (!where.isKnown()) {
        // Only wide panels on the anchor's screen count, and the widest wins. For example, of
        // 1920×32 and 48×1080, the second is skipped because it is taller than wide.
        for (const QRect &candidate : PLWindowSystem::panelGeometries()) {
            if (!full.intersects(candidate) || candidate.width() < candidate.height())
                continue;
            if (!panel.isValid() || candidate.width() > panel.width())
                panel = candidate;
        }
    }
    return STDockPlacement::place(where, size, full, available, shape, panel);
}

void STDockableWindowController::applyPlacement(const STDockPlacement &placement)
{
    STWindowBackgroundView *background = backgroundView();
    // The position and arrow state are kept so that dockedWindowWasMovedTo can tell a move by the
    // window manager from the frame that was set.
    m_placedPosition = placement.frame.topLeft();
    m_placedWithArrow = placement.arrow != STDockPlacement::Arrow::None;
    background->setShowsArrow(m_placedWithArrow);
    background->setArrowEdge(placement.arrow == STDockPlacement::Arrow::Down
            ? STWindowBackgroundView::ArrowEdge::Bottom
            : STWindowBackgroundView::ArrowEdge::Top);
    background->setArrowX(placement.arrowX);
    // m_placing makes the event filter ignore any Move event delivered during this call, so it is
    // not taken for a user's move.
    m_placing = true;
    window()->setGeometry(placement.frame);
    m_placing = false;
}

void STDockableWindowController::statusItemDidMove()
{
    availableAreaDidChange();
    // A show waiting for the anchor goes ahead as soon as the icon's position is known.
    if (m_showPending && anchor().isKnown()) {
        cancelPendingShow();
        showWindowNow(m_pendingShowAnimated);
        return;
    }
    // Hidden or not: a window shown later opens in the right place anyway,
    // and one shown at the fallback corner moves under the icon.
    repositionDockedWindow();
}

bool STDockableWindowController::shouldWaitForAnchor() const
{
    // A show waits only when the window is docked, the wait has not run out and the item has a
    // host. The window must also not be shown, windows must be placeable, and the host must still
    // await placement with no anchor known.
    if (!m_docked || m_anchorWaitRanOut || !m_statusItem || !m_statusItem->host())
        return false;
    if (isShown() || !PLWindowSystem::canPlaceWindows())
        return false;
    return m_statusItem->host()->isAwaitingPlacement() && !anchor().isKnown();
}

void STDockableWindowController::cancelPendingShow()
{
    m_showPending = false;
    m_anchorWaitTimer.stop();
}

void STDockableWindowController::repositionDockedWindow()
{
    if (!m_docked || !isWindowLoaded())
        return;
    // Where the app cannot place windows, the docked frame is not applied at all.
    if (!PLWindowSystem::canPlaceWindows())
        return;
    applyPlacement(dockedWindowFrame());
}

bool STDockableWindowController::fadesAllowed() const
{
    // Only a translucent panel fades; otherwise shows and hides happen at once.
    return isWindowLoaded() && const_cast<STDockableWindowController *>(this)->panel()->isTranslucent();
}

void STDockableWindowController::fade(double to, std::function<void()> done)
{
    if (m_fade)
        m_fade->stop();
    // Each fade takes a new generation, and the show and hide paths that skip fading bump it too.
    // A finished animation whose generation is no longer current therefore skips its completion;
    // for example, a hide's fade at generation 5 is overtaken by a show that raises it to 6.
    const quint64 generation = ++m_fadeGeneration;
    QWidget *window = this->window();
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(fadeMs);
    // Starting from the current opacity lets a reversed fade continue smoothly from wherever it
    // stopped.
    animation->setStartValue(window->windowOpacity());
    animation->setEndValue(to);
    connect(animation, &QVariantAnimation::valueChanged, window,
        [window](const QVariant &value) { window->setWindowOpacity(value.toDouble()); });
    connect(animation, &QVariantAnimation::finished, this, [this, generation, done = std::move(done)] {
        // A show during a hide (or the reverse) has taken over.
        if (generation == m_fadeGeneration && done)
            done();
    });
    m_fade = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void STDockableWindowController::dockWindow(bool animated)
{
    m_docked = true;
    availableAreaDidChange();
    STTransparentPanel *panel = this->panel();
    panel->setMovable(false);
    updateTaskbarPresence();
    // The docked window follows across virtual desktops; a floating one stays on its own.
    PLWindowSystem::setOnAllDesktops(panel->windowHandle(), true);
    // A visible, translucent window fades out, moves to the docked frame and fades back in; any
    // other window moves at once.
    if (animated && fadesAllowed() && isShown()) {
        fade(0, [this] {
            repositionDockedWindow();
            fade(1, nullptr);
        });
    } else {
        repositionDockedWindow();
    }
    Q_EMIT dockedChanged(true);
}

void STDockableWindowController::undockWindow(bool animated)
{
    m_docked = false;
    availableAreaDidChange();
    STTransparentPanel *panel = this->panel();
    // The floating window can be dragged only where the app can place windows.
    panel->setMovable(PLWindowSystem::canPlaceWindows());
    // The arrow is hidden because a floating window points at no icon.
    backgroundView()->setShowsArrow(false);
    updateTaskbarPresence();
    PLWindowSystem::setOnAllDesktops(panel->windowHandle(), false);
    if (animated && fadesAllowed() && isShown()) {
        fade(0, [this] {
            restoreUndockedPosition();
            fade(1, nullptr);
        });
    } else {
        restoreUndockedPosition();
    }
    if (isShown()) {
        panel->raise();
        panel->activateWindow();
    }
    Q_EMIT dockedChanged(false);
}

std::optional<QPoint> STDockableWindowController::positionFromString(const QString &text)
{
    // "x,y"; a frame written as "x y w h" gives its corner.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(-?\\d{1,6})\\s*[, ]\\s*(-?\\d{1,6})(\\s+\\d{1,6}\\s+\\d{1,6})?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return QPoint(match.captured(1).toInt(), match.captured(2).toInt());
}

QString STDockableWindowController::stringFromPosition(const QPoint &position)
{
    // Only the corner is written, in the "x,y" form that positionFromString reads back.
    return QStringLiteral("%1,%2").arg(position.x()).arg(position.y());
}

void STDockableWindowController::centreOn(const QScreen *screen)
{
    if (!screen)
        return;
    QWidget *window = this->window();
    const QRect area = screen->availableGeometry();
    m_placing = true;
    // Integer halves: a window 301 wide is placed 150 pixels left of the area's centre.
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    m_placing = false;
}

void STDockableWindowController::restoreUndockedPosition()
{
    if (!PLWindowSystem::canPlaceWindows())
        return;
    QWidget *window = this->window();
    const QString saved = m_preferences ? m_preferences->undockedFrame() : QString();
    // An empty saved value leaves the window wherever the window system put it.
    if (saved.isEmpty())
        return; // stays where it is
    const std::optional<QPoint> position = positionFromString(saved);
    if (!position) {
        qCWarning(lcWindow).noquote()
            << QStringLiteral("Ignoring the saved window position \"%1\"").arg(saved);
        return;
    }
    // Only onto a screen that is still there; its title area must show.
    const QRect probe(*position, QSize(std::min(window->width(), 40), 40));
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(probe)) {
            m_placing = true;
            window->move(clampedUndockedPosition(*position, window->size(), screen->availableGeometry()));
            m_placing = false;
            return;
        }
    }
    centreOn(QGuiApplication::primaryScreen());
}

QPoint STDockableWindowController::clampedUndockedPosition(
    const QPoint &position, const QSize &window, const QRect &available)
{
    // The whole toolbar stays on the screen, so that the window can always
    // be seen, moved and docked again; a saved corner near the screen's
    // edge would otherwise bring back a sliver.
    const int toolbarBottom = int(std::ceil(STWindowBackgroundView::inset
        + STDockPlacement::Shape().arrowHeight + STWindowBackgroundView::topBandHeight));
    const int kept = std::min(window.height(), toolbarBottom);
    const int x = std::clamp(
        position.x(), available.left(), std::max(available.left(), available.right() + 1 - window.width()));
    const int y
        = std::clamp(position.y(), available.top(), std::max(available.top(), available.bottom() + 1 - kept));
    return QPoint(x, y);
}

void STDockableWindowController::toggleDocked()
{
    // The floating corner is saved before docking, so undocking later restores it.
    const bool docked = !m_docked;
    if (docked) {
        if (m_preferences && isWindowLoaded())
            m_preferences->setUndockedFrame(stringFromPosition(window()->pos()));
        dockWindow(true);
    } else {
        undockWindow(true);
    }
    if (m_preferences)
        m_preferences->setIsDocked(docked);
}

void STDockableWindowController::windowDidMove()
{
    // Only moves of a visible floating window are saved; the docked placement is never stored.
    if (m_docked || !isWindowLoaded() || !window()->isVisible())
        return;
    // Perhaps onto another screen.
    availableAreaDidChange();
    if (!m_preferences)
        return;
    m_preferences->setUndockedFrame(stringFromPosition(window()->pos()));
}

void STDockableWindowController::setWindowLevel()
{
    if (!isWindowLoaded())
        return;
    QWindow *handle = window()->windowHandle();
    if (!handle)
        return;
    // Without preferences the window is never kept above others.
    const bool above = m_preferences && m_preferences->shouldKeepAbove();
    // On the native window, so the window is not unmapped and mapped again.
    handle->setFlag(Qt::WindowStaysOnTopHint, above);
}

void STDockableWindowController::updateTaskbarPresence()
{
    if (!isWindowLoaded())
        return;
    QWidget *window = this->window();
    // The window is a taskbar entry only when floating and the preference asks for it. Otherwise
    // it is a Tool window, which window managers usually leave out of the taskbar.
    const bool inTaskbar = !m_docked && m_preferences && m_preferences->showDockIcon();
    const Qt::WindowType kind = inTaskbar ? Qt::Window : Qt::Tool;
    // Returning early when the type already matches avoids changing flags, which would hide the
    // window.
    if (window->windowType() == kind)
        return;
    const bool wasVisible = window->isVisible();
    const QPoint position = window->pos();
    // Changing window flags hides a widget, so the position is set back, the stay-on-top flag is
    // applied again, and the window is shown again if it was visible.
    window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | kind);
    window->move(position);
    setWindowLevel();
    if (wasVisible)
        window->show();
}

void STDockableWindowController::enableAutoHide()
{
    m_canHide = true;
}

void STDockableWindowController::disableAutoHide()
{
    m_canHide = false;
    // Turning auto-hide off also brings a shown window forward.
    if (isShown()) {
        window()->raise();
        window()->activateWindow();
    }
}

bool STDockableWindowController::preferencesWindowIsVisible() const
{
    // A minimised preferences window is out of the way: counting it would
    // keep the icon from ever opening the main window.
    return m_preferencesWindowController && m_preferencesWindowController->isWindowLoaded()
        && m_preferencesWindowController->window()->isVisible()
        && !m_preferencesWindowController->window()->isMinimized();
}

void STDockableWindowController::bringPreferencesWindowForward()
{
    // Callers first check preferencesWindowIsVisible, which makes sure the controller and its
    // window exist.
    QWidget *preferences = m_preferencesWindowController->window();
    preferences->raise();
    preferences->activateWindow();
}

void STDockableWindowController::actuallyShowWindow(bool animated)
{
    // A show is deferred while the anchor is unknown. Repeated requests keep the timer running
    // rather than restart it, and the latest animated flag wins.
    if (shouldWaitForAnchor()) {
        m_showPending = true;
        m_pendingShowAnimated = animated;
        if (!m_anchorWaitTimer.isActive())
            m_anchorWaitTimer.start();
        return;
    }
    // Showing now drops any show still waiting for the anchor.
    cancelPendingShow();
    showWindowNow(animated);
}

void STDockableWindowController::showWindowNow(bool animated)
{
    availableAreaDidChange();
    QWidget *window = this->window();
    // A window fading out counts as hidden, so the steps below reset its opacity and cancel the
    // hide.
    const bool wasHidden = !window->isVisible() || m_hiding;
    if (m_docked) {
        // The icon may have moved, or gone to another screen.
        repositionDockedWindow();
    } else if (m_statusItem && wasHidden) {
        const STDockAnchor where = anchor();
        const QScreen *itemScreen = where.isKnown()
            ? QGuiApplication::screenAt(QPoint(int(where.centreX()), int(where.centreY())))
            : nullptr;
        // A hidden floating window on another screen than the icon's is centred on the icon's
        // screen, and that new corner is saved.
        if (itemScreen && itemScreen != QGuiApplication::screenAt(window->geometry().center())) {
            centreOn(itemScreen);
            if (m_preferences)
                m_preferences->setUndockedFrame(stringFromPosition(window->pos()));
        }
    }
    m_hiding = false;
    const bool fades = animated && fadesAllowed();
    if (wasHidden) {
        if (m_statusItem)
            m_statusItem->setActive(true);
        // Bumping the generation and stopping the fade drop a pending hide's completion; opacity
        // then starts at 0 for a fade-in, or 1 otherwise.
        ++m_fadeGeneration;
        if (m_fade)
            m_fade->stop();
        window->setWindowOpacity(fades ? 0.0 : 1.0);
        if (!PLWindowSystem::canPlaceWindows())
            askToFloat(window);
        window->show();
        // Applied after show, when the native window exists; the window is on all desktops only
        // while docked.
        setWindowLevel();
        PLWindowSystem::setOnAllDesktops(window->windowHandle(), m_docked);
    }
    window->raise();
    window->activateWindow();
    // A visible preferences window stays in front of the main window.
    if (preferencesWindowIsVisible())
        bringPreferencesWindowForward();
    if (fades && wasHidden)
        fade(1, nullptr);
}

void STDockableWindowController::actuallyHideWindow(bool animated)
{
    cancelPendingShow();
    // The status item is marked inactive even when the window never loaded.
    if (m_statusItem)
        m_statusItem->setActive(false);
    if (!isWindowLoaded())
        return;
    QWidget *window = this->window();
    if (!window->isVisible())
        return;
    if (animated && fadesAllowed()) {
        // During the fade-out, m_hiding makes isShown false. The completion hides the window and
        // restores opacity 1, so a later show without a fade is visible.
        m_hiding = true;
        fade(0, [this, window] {
            m_hiding = false;
            window->hide();
            window->setWindowOpacity(1);
        });
        return;
    }
    // An immediate hide also stops any running fade's completion from firing.
    ++m_fadeGeneration;
    if (m_fade)
        m_fade->stop();
    m_hiding = false;
    window->hide();
    window->setWindowOpacity(1);
}

void STDockableWindowController::menuIconWasClicked()
{
    if (m_core && !m_core->canShowMainWindow()) {
        m_core->showWindow();
        return;
    }
    if (preferencesWindowIsVisible()) {
        bringPreferencesWindowForward();
        return;
    }
    // The panel took the focus on its way to telling us about the click,
    // and the window hid itself for it: the click meant "hide".
    if (m_lastAutoHide.isValid() && m_lastAutoHide.elapsed() < clickAfterAutoHide()) {
        // Invalidating the timer lets only the first such click count; a later click shows the
        // window.
        m_lastAutoHide.invalidate();
        if (m_core)
            m_core->showAnyVisibleWindows();
        return;
    }
    // The window counts as focused if it is active now or lost focus less than
    // clickAfterAutoHideMs ago. This covers a panel that takes the focus just before reporting the
    // click.
    const bool key = isShown()
        && (window()->isActiveWindow()
            || (m_lastResignKey.isValid() && m_lastResignKey.elapsed() < clickAfterAutoHideMs));
    if (key)
        actuallyHideWindow(true);
    else
        actuallyShowWindow(true);
    if (m_core)
        m_core->showAnyVisibleWindows();
}

// A panel that activates on a double click takes the focus at the first
// press and tells us only after the second one.
qint64 STDockableWindowController::clickAfterAutoHide() const
{
    // If the auto-hide is already within the base limit, that limit is returned. Otherwise
    // double-click panels get the double-click interval on top, so with a 400 ms interval a press
    // up to the base limit plus 400 ms after the hide still counts.
    if (m_lastAutoHide.elapsed() < clickAfterAutoHideMs)
        return clickAfterAutoHideMs;
    if (!PLPanelHost::activatesOnDoubleClick())
        return clickAfterAutoHideMs;
    return clickAfterAutoHideMs + QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

std::optional<bool> STDockableWindowController::menuShouldShow()
{
    // The optional always holds a value here: true without a core, else the core's answer.
    return !m_core || m_core->canShowMainWindow();
}

void STDockableWindowController::windowDidBecomeKey()
{
    if (m_statusItem)
        m_statusItem->setActive(true);
}

void STDockableWindowController::windowDidResignKey()
{
    if (m_statusItem)
        m_statusItem->setActive(false);
    // menuIconWasClicked reads this time to treat a click just after losing focus as a hide.
    m_lastResignKey.start();
    // Decided on the next turn of the event loop: a window manager that
    // finishes activating a window late, or moves it, takes the focus for
    // an instant and gives it straight back, and that is no reason to hide.
    QTimer::singleShot(0, this, [this] {
        // The focus came back within the same turn of the event loop, so the window stays.
        if (isWindowLoaded() && window()->isActiveWindow())
            return;
        if (shouldAutoHide()) {
            // This timestamp makes the panel click that arrives after this hide mean "hide" rather
            // than "show".
            m_lastAutoHide.start();
            actuallyHideWindow(true);
        }
    });
}

bool STDockableWindowController::shouldAutoHide() const
{
    if (!m_canHide || !isShown())
        return false;
    // A floating window is where the user put it, to keep an eye on it:
    // it stays until the user closes it, as any other window would. Only
    // the docked one is a transient panel that goes with the focus.
    if (!m_docked)
        return false;
    // A visible rating window, the background-app preference, a visible preferences window or an
    // open popup each keep the docked window shown.
    if (m_core && m_core->happinessManager()->ratingWindowIsVisible())
        return false;
    if (m_preferences && m_preferences->isBackgroundApp())
        return false;
    if (preferencesWindowIsVisible())
        return false;
    // Our own popups (the settings menu, a help text) keep the window.
    if (QApplication::activePopupWidget())
        return false;
    return true;
}

bool STDockableWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (isWindowLoaded() && watched == window()) {
        switch (event->type()) {
        case QEvent::WindowActivate:
            windowDidBecomeKey();
            break;
        case QEvent::WindowDeactivate:
            windowDidResignKey();
            break;
        case QEvent::Move:
            // Moves not made by this controller restart the settle timer for a floating window, or
            // check for a docked one whether the window manager moved it elsewhere.
            if (!m_placing && !m_docked)
                m_moveEndTimer.start();
            else if (!m_placing && m_docked)
                dockedWindowWasMovedTo(window()->geometry().topLeft());
            break;
        default:
            break;
        }
    }
    return MWWindowController::eventFilter(watched, event);
}

void STDockableWindowController::askToFloat(QWidget *window)
{
    // Where the compositor places windows itself, a tiling one (sway) would
    // stretch this one across the workspace; a window of fixed width is
    // the sign it takes for one that floats.
    window->setFixedWidth(window->width());
}

void STDockableWindowController::dockedWindowWasMovedTo(const QPoint &position)
{
    // A window placed without an arrow has no arrow to hide.
    if (!m_placedWithArrow)
        return;
    // sway, for one, centres every floating window it is asked to move.
    constexpr int kTolerance = 2;
    // Within 2 pixels of Manhattan distance counts as the spot it was put; otherwise the arrow is
    // hidden. For example, placed at (100,30), a report of (101,31) keeps the arrow but (400,300)
    // hides it.
    const bool whereItWasPut = (position - m_placedPosition).manhattanLength() <= kTolerance;
    backgroundView()->setShowsArrow(whereItWasPut);
}

void STDockableWindowController::resizeWindow(const QSize &size, bool animated)
{
    // Resizes always happen at once, whatever animated says.
    Q_UNUSED(animated);
    QWidget *window = this->window();
    if (window->size() == size)
        return;
    // A docked window is placed again after resizing, so the frame and the arrow follow the new
    // size.
    if (m_docked && PLWindowSystem::canPlaceWindows()) {
        window->resize(size);
        repositionDockedWindow();
        return;
    }
    // Where the app cannot place windows, the width is fixed too, as in askToFloat, so the window
    // keeps floating at its new width.
    if (!PLWindowSystem::canPlaceWindows()) {
        window->setFixedWidth(size.width());
        window->resize(size);
        return;
    }
    // Undocked: keep the top edge and the horizontal centre.
    const QRect current = window->geometry();
    m_placing = true;
    // Integer halves of the growth go left. For example, a window at x 100 and 400 wide that grows
    // to 500 moves to x 50, keeping its centre at 300.
    window->setGeometry(
        QRect(current.x() - (size.width() - current.width()) / 2, current.y(), size.width(), size.height()));
    m_placing = false;
}

#include "moc_STDockableWindowController.cpp"
