#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;

// A help text in a box beside the control that opens it. It is a popup in
// the full sense: while it is open it holds the pointer and the keyboard,
// and it closes, giving both back, on any click (outside it, on it, or on
// its own control again), on Esc, and when the window of its control goes
// away. It opens on the control's right, or on its left where the screen
// has no room, and never reaches beyond the screen's available area.
class MWHelpPopup : public QFrame
{
    Q_OBJECT

public:
    static constexpr int boxWidth = 260;
    static constexpr int gap = 4;

    explicit MWHelpPopup(const QString &html, QWidget *parent = nullptr);
    ~MWHelpPopup() override;

    QLabel *label() const { return m_label; }
    // The control it was last opened from.
    QWidget *control() const { return m_control; }

    // Opens beside `control`; closes instead when it is open.
    void toggle(QWidget *control);
    void popUp(QWidget *control);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchControlWindow(QWidget *control);

    QLabel *m_label;
    QPointer<QWidget> m_control;
    QPointer<QWidget> m_watchedWindow;
};
