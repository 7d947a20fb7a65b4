/*
 * Builds and drives one own notification window. Building the window runs windowDidLoad, which
 * sets the opacity to zero, sets the floating flags, wires the buttons and fills the views through
 * updateUI. The adjust steps in updateUI grow or shift the labels, container and window to fit the
 * text and button titles. showWindow fades the window in. The buttons only post to the app's
 * centre, and the owner answers with closeWithCompletionHandler.
 */
#include "MWUserNotificationWindowController.h"

#include "APNotificationNames.h"
#include "MWNBackgroundView.h"
#include "MWNotificationCenter.h"
#include "MWWidgetHelpers.h"
#include "PLSound.h"

#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QtMath>
#include <algorithm>

namespace {
constexpr int kInformativeTextLimit = 60;
constexpr int kMaximumButtonWidth = 104;
constexpr int kFadeInMilliseconds = 200;
constexpr int kFadeOutMilliseconds = 300;
// Late enough for the fade to be under way, early enough for the others to
// close the gap while it still runs.
constexpr int kCloseHandlerDelayMilliseconds = 90;
} // namespace

std::unique_ptr<MWUserNotificationWindowController>
MWUserNotificationWindowController::controllerWithUserNotification(const MWUserNotification &notification)
{
    auto controller = MWWindowController::controller<MWUserNotificationWindowController>();
    controller->setNotification(notification);
    return controller;
}

QWidget *MWUserNotificationWindowController::contentView()
{
    // window() is called for its effect: it loads the window and fills ui, whose pointers are
    // unset before that.
    window();
    return ui.backgroundView;
}

QWidget *MWUserNotificationWindowController::containerView()
{
    window();
    return ui.containerView;
}

QLabel *MWUserNotificationWindowController::imageView()
{
    window();
    return ui.imageView;
}

QLabel *MWUserNotificationWindowController::titleLabel()
{
    window();
    return ui.titleLabel;
}

QLabel *MWUserNotificationWindowController::subtitleLabel()
{
    window();
    return ui.subtitleLabel;
}

QLabel *MWUserNotificationWindowController::informativeTextLabel()
{
    window();
    return ui.informativeTextLabel;
}

QPushButton *MWUserNotificationWindowController::otherButton()
{
    window();
    return ui.otherButton;
}

QPushButton *MWUserNotificationWindowController::actionButton()
{
    window();
    return ui.actionButton;
}

void MWUserNotificationWindowController::windowDidLoad()
{
    // Opacity 0 before the first show, so the fade in showWindow starts from invisible instead of
    // flashing the full window.
    window()->setWindowOpacity(0);
    configureWindow();
    updateUI();
}

void MWUserNotificationWindowController::configureWindow()
{
    QWidget *win = window();
    // A notification floats over everything, takes no focus and has no
    // taskbar entry or frame.
    win->setWindowFlags(
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    win->setAttribute(Qt::WA_TranslucentBackground);
    win->setAttribute(Qt::WA_ShowWithoutActivating);
    connect(ui.actionButton, &QPushButton::clicked, this, &MWUserNotificationWindowController::showAction);
    connect(ui.otherButton, &QPushButton::clicked, this, &MWUserNotificationWindowController::otherAction);
}

void MWUserNotificationWindowController::showWindow()
{
    QWidget *win = window();
    win->show();
    // The animation belongs to the controller and deletes itself when stopped; with no start value
    // it runs from the current opacity, 0 after windowDidLoad.
    auto *fade = new QPropertyAnimation(win, "windowOpacity", this);
    fade->setDuration(kFadeInMilliseconds);
    fade->setEndValue(1.0);
    // The sound waits for the end of the fade, so it plays once the window is fully in.
    connect(fade, &QAbstractAnimation::finished, this, &MWUserNotificationWindowController::playSound);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void MWUserNotificationWindowController::close()
{
    closeWithCompletionHandler(nullptr);
}

void MWUserNotificationWindowController::closeWithCompletionHandler(std::function<void()> handler)
{
    QWidget *win = window();
    auto *fade = new QPropertyAnimation(win, "windowOpacity", this);
    fade->setDuration(kFadeOutMilliseconds);
    fade->setEndValue(0.0);
    // The window closes only after the 300 ms fade has ended, and didClose follows, so listeners
    // always see a closed window.
    connect(fade, &QAbstractAnimation::finished, this, [this, win] {
        win->close();
        Q_EMIT didClose();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    if (handler)
        QTimer::singleShot(kCloseHandlerDelayMilliseconds, this, std::move(handler));
}

void MWUserNotificationWindowController::showAction()
{
    // Without an app-wide centre a click does nothing; with one, the window is posted as the
    // object of the activate notification for the owner to act on.
    if (MWNotificationCenter *center = MWNotificationCenter::defaultNotificationCenter())
        center->postNotificationName(MWUserNotificationDidActivateNotification, window());
}

void MWUserNotificationWindowController::otherAction()
{
    if (MWNotificationCenter *center = MWNotificationCenter::defaultNotificationCenter())
        center->postNotificationName(MWUserNotificationCloseWindowNotification, window());
}

void MWUserNotificationWindowController::playSound()
{
    if (m_notification.soundName().isEmpty())
        return;
    if (const std::shared_ptr<PLSound> sound = PLSound::soundNamed(m_notification.soundName()))
        sound->play();
}

QString MWUserNotificationWindowController::truncatedInformativeText(const QString &text)
{
    // Example: 60 units stay whole; 75 units keep the first 60, lose trailing spaces and gain
    // "...", so the result is never over 63 units.
    if (text.size() <= kInformativeTextLimit)
        return text;
    return text.left(kInformativeTextLimit).trimmed() + QStringLiteral("...");
}

int MWUserNotificationWindowController::fittedButtonWidth(
    int laidOutWidth, int actionFittedWidth, int otherFittedWidth)
{
    // Example: laid out 80, fitted 90 and 120 gives min(104, 120) = 104, then max with 80 = 104;
    // fitted 50 and 60 gives 60, raised to 80.
    return std::max(
        std::min(kMaximumButtonWidth, std::max(actionFittedWidth, otherFittedWidth)), laidOutWidth);
}

void MWUserNotificationWindowController::updateUI()
{
    window();
    const QString title = m_notification.title();
    const QString subtitle = m_notification.subtitle();
    // A critical warning is shown whole: cut short it could lose the very
    // words that say what to do.
    const QString informativeText = m_notification.urgency() == MWUserNotification::Urgency::Critical
        ? m_notification.informativeText()
        : truncatedInformativeText(m_notification.informativeText());

    if (!title.isEmpty())
        ui.titleLabel->setText(title);

    if (!subtitle.isEmpty()) {
        ui.subtitleLabel->setText(subtitle);
        // Wrapping is set only when there is a subtitle; without one the label hides, and the
        // informative text moves up into its place.
        adjustSubtitleFrame();
    } else {
        ui.subtitleLabel->hide();
    }

    if (!informativeText.isEmpty()) {
        ui.informativeTextLabel->setText(informativeText);
        if (subtitle.isEmpty())
            ui.informativeTextLabel->move(ui.subtitleLabel->pos());
        adjustInformativeTextFrame();
    } else {
        ui.informativeTextLabel->hide();
    }

    if (!m_notification.actionButtonTitle().isEmpty())
        ui.actionButton->setText(m_notification.actionButtonTitle());
    if (!m_notification.otherButtonTitle().isEmpty())
        ui.otherButton->setText(m_notification.otherButtonTitle());
    // Fitted after the titles are set, since adjustButtonFrames measures the buttons' size hints.
    adjustButtonFrames();

    if (!m_notification.contentImage().isNull())
        ui.imageView->setPixmap(QPixmap::fromImage(m_notification.contentImage()));

    // Hidden last, so adjustButtonFrames has already sized both buttons with the action button's
    // title counted.
    if (!m_notification.hasActionButton())
        ui.actionButton->hide();
}

void MWUserNotificationWindowController::adjustSubtitleFrame()
{
    // A subtitle wider than its line wraps, and everything below it moves
    // down with the window's bottom, rather than the text being cut off.
    QLabel *label = ui.subtitleLabel;
    label->setWordWrap(true);
    // heightForWidth gives the wrapped height at the current width; only growth is handled, and a
    // label that needs less keeps its height.
    const int measuredHeight = label->heightForWidth(label->width());
    if (measuredHeight <= label->height())
        return;
    const int delta = measuredHeight - label->height();
    label->resize(label->width(), measuredHeight);
    // The informative text moves down and the container and window grow by the same delta; a
    // 17-pixel label needing 34 shifts all three by 17.
    ui.informativeTextLabel->move(ui.informativeTextLabel->x(), ui.informativeTextLabel->y() + delta);
    QWidget *win = window();
    ui.containerView->resize(ui.containerView->width(), ui.containerView->height() + delta);
    const QRect frame = win->geometry();
    win->setGeometry(frame.x(), frame.y(), frame.width(), frame.height() + delta);
}

void MWUserNotificationWindowController::adjustInformativeTextFrame()
{
    QLabel *label = ui.informativeTextLabel;
    if (label->text().isEmpty())
        return;
    QTextDocument text;
    text.setDefaultFont(label->font());
    text.setPlainText(label->text());
    const QSizeF measured = mwn_sizeWithWidth(text, float(label->width()), std::nullopt, 4);
    // qCeil rounds up, so a fractional measured height never clips the last line.
    const int measuredHeight = qCeil(measured.height());
    if (measuredHeight <= label->height())
        return;

    // The label keeps its top edge and grows downwards.
    const int delta = measuredHeight - label->height();
    label->resize(label->width(), measuredHeight);

    // Example: delta 20 gives growth 24; with the subtitle hidden and 17 high, the window grows
    // only 7, since the text reused that space.
    int growth = delta + 4;
    // The text already moved up into the subtitle's place.
    if (ui.subtitleLabel->isHidden())
        growth -= ui.subtitleLabel->height();
    QWidget *win = window();
    ui.containerView->resize(ui.containerView->width(), ui.containerView->height() + growth);
    const QRect frame = win->geometry();
    win->setGeometry(frame.x(), frame.y(), frame.width(), frame.height() + growth);
}

void MWUserNotificationWindowController::adjustButtonFrames()
{
    QPushButton *action = ui.actionButton;
    QPushButton *other = ui.otherButton;
    // The action button's laid-out width is the reference: both buttons take the fitted width and
    // move left by the difference, so their right edges stay put.
    const int laidOutWidth = action->width();
    const QSize actionFitted = action->sizeHint();
    const QSize otherFitted = other->sizeHint();
    const int width = fittedButtonWidth(laidOutWidth, actionFitted.width(), otherFitted.width());
    const int shift = width - laidOutWidth;
    action->setGeometry(action->x() - shift, action->y(), width, actionFitted.height());
    other->setGeometry(other->x() - shift, other->y(), width, otherFitted.height());
    // The container narrows by the same shift; fittedButtonWidth never goes below the laid-out
    // width, so the shift is never negative.
    ui.containerView->resize(ui.containerView->width() - shift, ui.containerView->height());
}

#include "moc_MWUserNotificationWindowController.cpp"
