#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QPointer>

class QWindow;

// Tells when one of the windows that hold a top-level window (another
// program's, like a tray's socket and the tray itself) is moved, resized or
// reparented. The held window learns nothing of this itself: its place
// within its parent stays the same while its place on the screen changes.
// Does nothing where the window system cannot be asked (Wayland).
class PLWindowAncestryWatcher : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit PLWindowAncestryWatcher(QObject *parent = nullptr);
    ~PLWindowAncestryWatcher() override;

    // Follows the windows holding `window` from now on, as they are at this
    // moment; call again when the window may have been taken in elsewhere.
    void watch(QWindow *window);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    void ancestorsChanged();

private:
    void followAncestors();

    QPointer<QWindow> m_window;
    QList<quint32> m_ancestors;
    bool m_filtering = false;
};
