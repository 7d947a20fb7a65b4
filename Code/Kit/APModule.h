#pragma once

#include "MWHelpPopup.h"
#include "MWViewController.h"

#include <QPointer>

// Base of the main window's modules. Each module refreshes itself from the
// battery model in update() and may carry a help popover.
class APModule : public MWViewController
{
    Q_OBJECT

public:
    explicit APModule(QObject *parent = nullptr);
    ~APModule() override;

    virtual void update() { }

    // The help popover, a popup window of its own; may be none. The module
    // owns it unless it has a parent.
    MWHelpPopup *popover() const { return m_popover; }
    void setPopover(MWHelpPopup *popover);

    // Opens the help popover beside the control that asks for it, on the
    // control's right-hand side (the left where the screen has no room), or
    // closes it when it is open.
    void showHelp(QWidget *sender);

Q_SIGNALS:
    // The module's view took a new height (a battery came or went); the
    // list lays its modules out again.
    void heightDidChange();

private:
    QPointer<MWHelpPopup> m_popover;
};
