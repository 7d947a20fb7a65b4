#pragma once

#include <QPointer>
#include <QWidget>

// Knows the main window, so that a rating request never hides behind it.
// Ampora on Linux asks for ratings through the project's web page, in the
// browser, so no rating window of ours is ever visible.
class MWCHappinessManager
{
public:
    void setMainWindow(QWidget *window) { m_mainWindow = window; }
    QWidget *mainWindow() const { return m_mainWindow; }
    bool ratingWindowIsVisible() const { return false; }

private:
    QPointer<QWidget> m_mainWindow;
};
