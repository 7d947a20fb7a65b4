#pragma once

#include <QWidget>

class STWindowBackgroundView;

// The main window: a borderless tool window whose visible shape is drawn by
// its background view. Where a compositor runs the window is translucent
// and the view draws its own shadow; otherwise the window is cut to the
// body's shape. While movable it is dragged by its background, through the
// window manager's own move.
class STTransparentPanel : public QWidget
{
    Q_OBJECT

public:
    explicit STTransparentPanel(bool translucent, QWidget *parent = nullptr);
    ~STTransparentPanel() override;

    STWindowBackgroundView *backgroundView() const { return m_background; }
    bool isTranslucent() const { return m_translucent; }

    bool isMovable() const { return m_movable; }
    void setMovable(bool movable) { m_movable = movable; }

Q_SIGNALS:
    // Esc was pressed with nothing else to take it.
    void cancelRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateMask();

    STWindowBackgroundView *m_background;
    bool m_translucent;
    bool m_movable = false;
};
