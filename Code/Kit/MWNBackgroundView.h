#pragma once

#include <QPointF>
#include <QRect>
#include <QWidget>

// The rounded white back of an own notification window. It lights up under
// the pointer, turns a click into activation and lets the user throw the
// window off to the right. It never closes the window itself: it posts
// "MWUserNotificationDidActivate" or "MWUserNotificationCloseWindow" with
// the window as object, and the owner of the window reacts.
class MWNBackgroundView : public QWidget
{
    Q_OBJECT
public:
    explicit MWNBackgroundView(QWidget *parent = nullptr);

    bool isHovered() const { return m_isHovered; }
    void setIsHovered(bool hovered);

    // The gesture so far, in window coordinates.
    QPointF startPoint() const { return m_startPoint; }
    QPointF currentPoint() const { return m_currentPoint; }
    bool didDrag() const { return m_didDrag; }
    QRect originalFrame() const { return m_originalFrame; }

    // What a released drag does: throw the window away (flicked at least 50
    // to the right, or moved more than 200) or put it back.
    static bool shouldDismiss(double flick, double travel);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void dismissWindow(double travel);
    void snapBack();

    bool m_isHovered = false;
    QPointF m_startPoint;
    QPointF m_currentPoint;
    bool m_didDrag = false;
    QRect m_originalFrame;
};
