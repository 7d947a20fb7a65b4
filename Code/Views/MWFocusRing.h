#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// A ring round a control while the keyboard is on it, for controls whose
// look draws none of their own (tool buttons, segments). The ring lies over
// the window, so it may reach past the control's edge and past its parent's;
// it shows for focus that came by the keyboard, never for a click.
class MWFocusRing : public QWidget
{
    Q_OBJECT

public:
    // Rings `control` from now on; the ring goes when the control does.
    static MWFocusRing *attach(QWidget *control, double radius = 5);
    // The ring attached to `control`, if any.
    static MWFocusRing *ringOf(const QWidget *control);
    ~MWFocusRing() override;

    QWidget *control() const { return m_control; }
    // How far the ring reaches beyond the control's edge.
    static constexpr int outset = 3;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    MWFocusRing(QWidget *control, double radius);
    void showRing();
    void hideRing();
    void follow();
    void watchAncestors(bool watch);

    QPointer<QWidget> m_control;
    QList<QPointer<QWidget>> m_ancestors;
    double m_radius;
    bool m_fromKeyboard = false;
};
