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
class MWWindowController : public QObject
{
    Q_OBJECT

public:
    explicit MWWindowController(QObject *parent = nullptr);
    ~MWWindowController() override;

    // A new instance of T, built from T's layout when T has one. The
    // arguments go to T's constructor (the objects it works with).
    template <class T, class... Args> static std::unique_ptr<T> controller(Args &&...args)
    {
        auto instance = std::make_unique<T>(std::forward<Args>(args)...);
        if constexpr (MWHasLayout<T>) {
            using Target = mw_layoutWidget<typename T::Layout>;
            T *raw = instance.get();
            instance->m_layoutBuilder = [raw]() -> QWidget * {
                auto *window = new Target();
                raw->ui.setupUi(window);
                return window;
            };
        }
        return instance;
    }

    bool hasLayout() const { return bool(m_layoutBuilder); }

    QWidget *window();
    bool isWindowLoaded() const { return !m_window.isNull(); }

protected:
    // The window of a controller without a layout: a plain top-level widget.
    virtual QWidget *makeWindow();
    // Runs once, right after the window has been built.
    virtual void windowDidLoad() { }

private:
    std::function<QWidget *()> m_layoutBuilder;
    QPointer<QWidget> m_window;
};
