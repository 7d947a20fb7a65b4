#include "MWCWelcomeWindowController.h"

#include "MWCConfig.h"
#include "PLBundle.h"

#include <QEvent>
#include <QIcon>
#include <QKeySequence>
#include <QShortcut>

MWCWelcomeWindowController::MWCWelcomeWindowController(MWCConfig *config, QObject *parent)
    : MWWindowController(parent)
    , m_config(config)
{ }

MWCWelcomeWindowController::~MWCWelcomeWindowController() = default;

void MWCWelcomeWindowController::windowDidLoad()
{
    QWidget *window = this->window();
    window->setWindowFlag(Qt::Dialog);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    const QIcon appIcon(
        PLBundle::pathForResource(QStringLiteral("org.ampora.Ampora"), QStringLiteral("svg")));
    window->setWindowIcon(appIcon);
    ui.iconLabel->setPixmap(appIcon.pixmap(48, 48));
    ui.runAtLoginBox->setVisible(m_config && m_config->showsRunAtLoginButton());
    if (m_config) {
        ui.runAtLoginBox->setChecked(m_config->appRunsAtLogin());
        connect(m_config, &MWCConfig::appRunsAtLoginChanged, ui.runAtLoginBox, &QCheckBox::setChecked);
    }
    connect(ui.runAtLoginBox, &QCheckBox::clicked, this, &MWCWelcomeWindowController::runAtLoginToggled);
    connect(ui.startButton, &QPushButton::clicked, window, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    connect(escape, &QShortcut::activated, window, &QWidget::close);
    window->installEventFilter(this);
}

bool MWCWelcomeWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Closed by the button, Esc or the window manager alike. (A hide alone
    // is not a close: changing the window's taskbar kind hides it briefly.)
    if (watched == window() && event->type() == QEvent::Close)
        QMetaObject::invokeMethod(this, &MWCWelcomeWindowController::closed, Qt::QueuedConnection);
    return MWWindowController::eventFilter(watched, event);
}
