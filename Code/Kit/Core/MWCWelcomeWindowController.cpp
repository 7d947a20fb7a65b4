#include "MWCWelcomeWindowController.h"

#include "MWAppearancePalette.h"
#include "MWCConfig.h"
#include "PLAppearance.h"
#include "PLBundle.h"
#include "PLPanelHost.h"

#include <QEvent>
#include <QIcon>
#include <QKeySequence>
#include <QLayout>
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
    // A dialog of fixed size: tiling compositors (sway) float it instead of
    // stretching it across the workspace.
    if (window->layout())
        window->layout()->setSizeConstraint(QLayout::SetFixedSize);
    const QIcon appIcon(
        PLBundle::pathForResource(QStringLiteral("org.ampora.Ampora"), QStringLiteral("svg")));
    window->setWindowIcon(appIcon);
    ui.iconLabel->setPixmap(appIcon.pixmap(48, 48));
    // GNOME Shell's AppIndicator extension opens the menu on a click and
    // shows the window on a double click.
    if (PLPanelHost::activatesOnDoubleClick())
        ui.bodyLabel->setText(QStringLiteral("Ampora lives in your panel. Double-click its icon to see the "
                                             "charge, the battery's health and how "
                                             "long it will last; double-click again to put the window away. "
                                             "Click the icon once for its menu."));
    ui.runAtLoginBox->setVisible(m_config && m_config->showsRunAtLoginButton());
    if (m_config) {
        ui.runAtLoginBox->setChecked(m_config->appRunsAtLogin());
        connect(m_config, &MWCConfig::appRunsAtLoginChanged, ui.runAtLoginBox, &QCheckBox::setChecked);
    }
    connect(ui.runAtLoginBox, &QCheckBox::clicked, this, &MWCWelcomeWindowController::runAtLoginToggled);
    connect(ui.startButton, &QPushButton::clicked, window, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    connect(escape, &QShortcut::activated, window, &QWidget::close);
    // Qt's own theme does not follow the desktop's scheme on every panel
    // (plain window managers), so the window takes the app's palette.
    if (PLAppearance *appearance = PLAppearance::sharedInstance()) {
        QCheckBox *box = ui.runAtLoginBox;
        auto applyAppearance = [window, box, appearance] {
            const bool dark = appearance->isDarkMode();
            window->setPalette(mw_appearancePalette(dark));
            // The style outlines the box a shade darker than the window,
            // which on a dark window leaves only an unmarked dark square.
            QPalette boxPalette = window->palette();
            if (dark) {
                boxPalette.setColor(QPalette::Window, QColor(0x9a, 0x9a, 0x9e));
                boxPalette.setColor(QPalette::Base, boxPalette.color(QPalette::Button));
            }
            box->setPalette(boxPalette);
        };
        applyAppearance();
        connect(appearance, &PLAppearance::darkModeChanged, window, applyAppearance);
    }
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

#include "moc_MWCWelcomeWindowController.cpp"
