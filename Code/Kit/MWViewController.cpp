/*
 * Builds the controller's view the first time view() asks for it, from the layout builder or
 * loadView(), and points an MWView back at this controller. Then it runs the did-load hook through
 * awakeFromNib(), and the destructor deletes a view that has no parent.
 */
#include "MWViewController.h"

#include "MWView.h"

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

QWidget *MWViewController::makeLayoutWidget()
{
    return new MWView();
}

QWidget *MWViewController::view()
{
    if (!m_view) {
        m_view = hasLayout() ? buildFromLayout() : loadView();
        if (auto *view = qobject_cast<MWView *>(m_view.data()))
            view->setViewController(this);
        // Going through awakeFromNib() lets m_didLoad guard the hook, so a view rebuilt after the
        // old one was destroyed does not run mw_viewDidLoad again.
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

#include "moc_MWViewController.cpp"
