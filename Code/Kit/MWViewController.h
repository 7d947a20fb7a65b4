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
class MWViewController : public QObject
{
    Q_OBJECT

public:
    explicit MWViewController(QObject *parent = nullptr);
    ~MWViewController() override;

    // A new instance of T, built from T's layout when T has one; `args`
    // go to T's constructor.
    template <class T, class... Args> static std::unique_ptr<T> controller(Args &&...args)
    {
        auto instance = std::make_unique<T>(std::forward<Args>(args)...);
        if constexpr (MWHasLayout<T>) {
            using Target = mw_layoutWidget<typename T::Layout>;
            T *raw = instance.get();
            instance->m_layoutBuilder = [raw]() -> QWidget * {
                Target *widget = makeLayoutTarget<Target>();
                raw->ui.setupUi(widget);
                return widget;
            };
        }
        return instance;
    }

    bool hasLayout() const { return bool(m_layoutBuilder); }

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

private:
    template <class Target> static Target *makeLayoutTarget();

    std::function<QWidget *()> m_layoutBuilder;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_window;
    bool m_didLoad = false;
};

namespace mw_detail {
QWidget *makeViewWidget();
}

template <class Target> Target *MWViewController::makeLayoutTarget()
{
    if constexpr (std::is_same_v<Target, QWidget>)
        return mw_detail::makeViewWidget();
    else
        return new Target();
}
