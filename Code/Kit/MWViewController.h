#pragma once

#include "MWLayout.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

class MWView;

// Base of every page controller. The controller owns its view until a window
// takes it over; the view asks the controller about the events it leaves
// unhandled before its parent sees them (see MWView).
class MWViewController : public QObject, public MWLayoutLoader
{
    Q_OBJECT

public:
    explicit MWViewController(QObject *parent = nullptr);
    ~MWViewController() override;

    // Built on first use: from the layout, or by loadView(). mw_viewDidLoad
    // runs once, right after.
    QWidget *view();
    bool isViewLoaded() const { return !m_view.isNull(); }

    // Runs mw_viewDidLoad the first time only, however often it is called.
    void awakeFromNib();
    bool didLoad() const { return m_didLoad; }

    // The window that hosts the view at the moment; not owned.
    QWidget *window() const { return m_window; }
    void setWindow(QWidget *window) { m_window = window; }

    virtual void mw_viewDidLoad() { }
    // Called by the hosting window controller when it switches pages:
    // will-disappear (old), will-appear (new), did-appear (new), did-disappear (old).
    virtual void mw_viewWillAppear() { }
    virtual void mw_viewDidAppear() { }
    virtual void mw_viewWillDisappear() { }
    virtual void mw_viewDidDisappear() { }

protected:
    // Builds the view of a controller without a layout; the default is an
    // empty MWView.
    virtual QWidget *loadView();
    // A plain layout is set up on an MWView, which hands events on to its controller.
    QWidget *makeLayoutWidget() override;

private:
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_window;
    bool m_didLoad = false;
};
