#pragma once

#include <type_traits>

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
