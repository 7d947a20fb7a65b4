#include "PLStatusNotifierItemAdaptor.h"

#include "PLStatusNotifierItem.h"

#include <utility>

PLStatusNotifierItemAdaptor::PLStatusNotifierItemAdaptor(PLStatusNotifierItem *item)
    : QDBusAbstractAdaptor(item)
    , m_item(item)
{
    setAutoRelaySignals(false);
    connect(item, &PLStatusNotifierItem::newIcon, this, &PLStatusNotifierItemAdaptor::NewIcon);
    connect(item, &PLStatusNotifierItem::newToolTip, this, &PLStatusNotifierItemAdaptor::NewToolTip);
    connect(item, &PLStatusNotifierItem::newLabel, this, &PLStatusNotifierItemAdaptor::XAyatanaNewLabel);
}

PLDBusImageList PLStatusNotifierItemAdaptor::iconPixmap() const
{
    return m_item->iconPixmap();
}

PLDBusToolTip PLStatusNotifierItemAdaptor::toolTip() const
{
    return m_item->toolTip();
}

QDBusObjectPath PLStatusNotifierItemAdaptor::menu() const
{
    return QDBusObjectPath(QLatin1String(PLStatusNotifierItem::menuPath));
}

QString PLStatusNotifierItemAdaptor::label() const
{
    return m_item->content().label;
}

QString PLStatusNotifierItemAdaptor::labelGuide() const
{
    return m_item->content().labelGuide;
}

void PLStatusNotifierItemAdaptor::Activate(int x, int y)
{
    m_item->activate(x, y);
}

void PLStatusNotifierItemAdaptor::SecondaryActivate(int, int)
{
    // A middle click has no meaning for this item.
}

void PLStatusNotifierItemAdaptor::ContextMenu(int x, int y)
{
    m_item->contextMenu(x, y);
}

void PLStatusNotifierItemAdaptor::Scroll(int, const QString &) { }

void PLStatusNotifierItemAdaptor::ProvideXdgActivationToken(const QString &token)
{
    // Lets the window we open next take focus under Wayland. Kept here, one
    // at a time, never in the environment: that would keep every token a
    // host sends and hand the last one to every program we start. Real
    // tokens are short; a longer one is no token.
    if (token.size() > kMaxActivationTokenLength) {
        m_activationToken.clear();
        return;
    }
    m_activationToken = token;
}

QString PLStatusNotifierItemAdaptor::takeActivationToken()
{
    return std::exchange(m_activationToken, QString());
}

#include "moc_PLStatusNotifierItemAdaptor.cpp"
