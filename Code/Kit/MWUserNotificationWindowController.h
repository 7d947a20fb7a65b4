#pragma once

#include "MWUserNotification.h"
#include "MWWindowController.h"
#include "ui_MWUserNotificationWindowController.h"

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

// One own notification window: filled from a notification, its long text
// and its buttons fitted, faded in and out, with the notification's sound
// once it is in. It never closes itself; it posts the background view's
// notifications and its owner closes it.
class MWUserNotificationWindowController : public MWWindowController
{
    Q_OBJECT
public:
    using Layout = Ui::MWUserNotificationWindowController;
    Layout ui;

    static std::unique_ptr<MWUserNotificationWindowController> controllerWithUserNotification(
        const MWUserNotification &notification);

    const MWUserNotification &notification() const { return m_notification; }
    void setNotification(const MWUserNotification &notification) { m_notification = notification; }

    // The window's views; the window is built on first use.
    QWidget *contentView();
    QWidget *containerView();
    QLabel *imageView();
    QLabel *titleLabel();
    QLabel *subtitleLabel();
    QLabel *informativeTextLabel();
    QPushButton *otherButton();
    QPushButton *actionButton();

    // Orders the window in and fades it in over 0.2 s; the sound plays when
    // the fade is done.
    void showWindow();
    void close();
    // Fades out over 0.3 s, then closes the window for good and emits
    // didClose. The handler runs about 0.09 s in, while the fade goes on.
    void closeWithCompletionHandler(std::function<void()> handler);

    void showAction();
    void otherAction();
    void playSound();

    void updateUI();
    void adjustSubtitleFrame();
    void adjustInformativeTextFrame();
    void adjustButtonFrames();

    // Text over 60 UTF-16 units: the first 60, trimmed, then "...".
    static QString truncatedInformativeText(const QString &text);
    // The common width of both buttons: the wider fitted title, at most 104,
    // and never narrower than the action button as laid out.
    static int fittedButtonWidth(int laidOutWidth, int actionFittedWidth, int otherFittedWidth);

Q_SIGNALS:
    void didClose();

protected:
    void windowDidLoad() override;

private:
    void configureWindow();

    MWUserNotification m_notification;
};
