#pragma once

#include "MWLayout.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

// Base of every window controller. The window is built lazily, the first
// time it is asked for: from the layout named after the class when there is
// one, otherwise by makeWindow().
class MWWindowController : public QObject, public MWLayoutLoader
{
    Q_OBJECT

public:
    explicit MWWindowController(QObject *parent = nullptr);
    ~MWWindowController() override;

    QWidget *window();
    bool isWindowLoaded() const { return !m_window.isNull(); }

protected:
    // The window of a controller without a layout: a plain top-level widget.
    virtual QWidget *makeWindow();
    // Runs once, right after the window has been built.
    virtual void windowDidLoad() { }
    QWidget *makeLayoutWidget() override;

private:
    QPointer<QWidget> m_window;
};
