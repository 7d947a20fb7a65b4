/*
 * Builds the controller's top-level window when window() first asks for it, from the layout
 * builder or makeWindow(). windowDidLoad() runs after each build, and the destructor deletes
 * whatever window still exists.
 */
#include "MWWindowController.h"

MWWindowController::MWWindowController(QObject *parent)
    : QObject(parent)
{ }

MWWindowController::~MWWindowController()
{
    delete m_window.data();
}

QWidget *MWWindowController::makeWindow()
{
    return new QWidget(nullptr, Qt::Window);
}

QWidget *MWWindowController::makeLayoutWidget()
{
    return new QWidget(nullptr, Qt::Window);
}

QWidget *MWWindowController::window()
{
    if (!m_window) {
        m_window = hasLayout() ? buildFromLayout() : makeWindow();
        windowDidLoad();
    }
    return m_window;
}

#include "moc_MWWindowController.cpp"
