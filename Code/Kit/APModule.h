#pragma once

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

    // The help popover; it becomes a popup window of its own. May be none.
    QWidget *popover() const { return m_popover; }
    void setPopover(QWidget *popover);

    // Opens the help popover beside the control that asks for it, on the
    // control's right-hand side, or closes it when it is open.
    void showHelp(QWidget *sender);

private:
    QPointer<QWidget> m_popover;
};
