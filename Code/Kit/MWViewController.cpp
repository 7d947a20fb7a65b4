#include "MWViewController.h"

#include "MWView.h"

QWidget *mw_detail::makeViewWidget()
{
    return new MWView();
}

MWViewController::MWViewController(QObject *parent)
    : QObject(parent)
{ }

MWViewController::~MWViewController()
{
    // A view that no window has taken goes with its controller; one inside a
    // window belongs to that window.
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
    else if (auto *view = qobject_cast<MWView *>(m_view.data()); view && view->viewController() == this)
        view->setViewController(nullptr);
}

QWidget *MWViewController::loadView()
{
    return new MWView();
}

QWidget *MWViewController::view()
{
    if (!m_view) {
        m_view = m_layoutBuilder ? m_layoutBuilder() : loadView();
        if (auto *view = qobject_cast<MWView *>(m_view.data()))
            view->setViewController(this);
        awakeFromNib();
    }
    return m_view;
}

void MWViewController::awakeFromNib()
{
    if (m_didLoad)
        return;
    mw_viewDidLoad();
    m_didLoad = true;
}
