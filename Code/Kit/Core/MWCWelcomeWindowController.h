#pragma once

#include "MWWindowController.h"
#include "ui_MWCWelcomeWindowController.h"

class MWCConfig;

// The short first-run window: what Ampora is and where to find it, with a
// switch to start it at login.
class MWCWelcomeWindowController : public MWWindowController
{
    Q_OBJECT

public:
    using Layout = Ui::MWCWelcomeWindowController;
    Layout ui;

    explicit MWCWelcomeWindowController(MWCConfig *config, QObject *parent = nullptr);
    ~MWCWelcomeWindowController() override;

Q_SIGNALS:
    // The user switched starting at login.
    void runAtLoginToggled(bool enabled);
    // The window went away, whichever way it was closed.
    void closed();

protected:
    void windowDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MWCConfig *m_config;
};
