#pragma once

#include <QString>

// A second client on an X display, as another program (a panel's menu, a
// screen locker) is: it asks for the pointer and the keyboard, and tells
// whether it got them. It lets them go at once.
class XGrabProbe
{
public:
    explicit XGrabProbe(const QString &display);
    ~XGrabProbe();
    bool isConnected() const { return m_connection != nullptr; }

    bool canGrabPointer();
    bool canGrabKeyboard();
    bool canGrabBoth() { return canGrabPointer() && canGrabKeyboard(); }

private:
    struct xcb_connection_t *m_connection = nullptr;
    unsigned int m_root = 0;
};
