#pragma once

#include <QtGlobal>

// Where the code that reaches a process-wide object through its class's
// shared accessor finds it. The owner (the app delegate) makes the object,
// keeps it and publishes it here for as long as it lives; nobody else
// creates one on first use, so an accessor called before launch or after
// shutdown answers null instead of building a second, hidden instance.
template <class T> class PLSharedInstance
{
public:
    explicit PLSharedInstance(T *instance)
        : m_instance(instance)
    {
        Q_ASSERT(!s_current);
        s_current = instance;
    }
    ~PLSharedInstance()
    {
        if (s_current == m_instance)
            s_current = nullptr;
    }
    PLSharedInstance(const PLSharedInstance &) = delete;
    PLSharedInstance &operator=(const PLSharedInstance &) = delete;

    static T *current() { return s_current; }

private:
    T *m_instance;
    static inline T *s_current = nullptr;
};
