#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QWidget;

// A controller class with a Qt Designer layout declares
//     using Layout = Ui::APSomething;   // from APSomething.ui, named after the class
//     Layout ui;
// and its controller() factory builds the view or window from it. A class
// without that declaration has no layout and builds its widgets in code.
template <class T>
concept MWHasLayout = requires(T &t)
{
    typename T::Layout;
    t.ui;
};

template <class F> struct mw_setupUiTarget;
template <class C, class W> struct mw_setupUiTarget<void (C::*)(W *)>
{
    using type = W;
};

// The widget type the layout's setupUi() expects (QWidget, QMainWindow, QDialog).
template <class Layout> using mw_layoutWidget = typename mw_setupUiTarget<decltype(&Layout::setupUi)>::type;

// True when T declares its layout itself; a subclass of a controller with a
// layout does not build its widgets from its base's layout.
template <class T>
concept MWHasOwnLayout = MWHasLayout<T> && std::is_same_v<decltype(&T::ui), typename T::Layout T::*>;

// The factory both controller bases share: a new controller, whose view or
// window is later built from the layout of its own class when it has one.
class MWLayoutLoader
{
public:
    virtual ~MWLayoutLoader() = default;

    // `args` go to T's constructor.
    template <class T, class... Args> static std::unique_ptr<T> controller(Args &&...args)
    {
        auto instance = std::make_unique<T>(std::forward<Args>(args)...);
        if constexpr (MWHasOwnLayout<T>) {
            using Target = mw_layoutWidget<typename T::Layout>;
            T *raw = instance.get();
            instance->m_layoutBuilder = [raw]() -> QWidget * {
                Target *widget = nullptr;
                if constexpr (std::is_same_v<Target, QWidget>)
                    widget = static_cast<MWLayoutLoader *>(raw)->makeLayoutWidget();
                else
                    widget = new Target();
                raw->ui.setupUi(widget);
                return widget;
            };
        }
        return instance;
    }

    bool hasLayout() const { return bool(m_layoutBuilder); }

protected:
    // The widget that a layout made for a plain QWidget is set up on.
    virtual QWidget *makeLayoutWidget() = 0;
    // The widget built from the layout; null for a controller without one.
    QWidget *buildFromLayout() const { return m_layoutBuilder ? m_layoutBuilder() : nullptr; }

private:
    std::function<QWidget *()> m_layoutBuilder;
};
