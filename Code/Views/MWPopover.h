#pragma once

#include <QPointer>
#include <QWidget>

// A small borderless window beside a rectangle of another widget, as a
// hover popover: it never takes the focus or the pointer from the window
// under it, so it holds no grab. It goes away with the pointer (its owner
// closes it), and also on Esc, on a click, and when the window it belongs to
// loses the focus or hides, so it is never left behind on the desktop.
class MWPopover : public QWidget
{
    Q_OBJECT

public:
    // `parent` owns the popover; it is a window of its own all the same.
    explicit MWPopover(QWidget *parent = nullptr);
    ~MWPopover() override;

    // Takes the content over; the previous content is deleted.
    void setContentView(QWidget *content);
    QWidget *contentView() const { return m_contentView; }

    // Shows the popover above `rect` (in `anchor`'s coordinates), centred on
    // it, or beside it, level with its top, when there is no room above;
    // moves there when it is already shown. It never rises above `anchor`'s
    // top edge, so that it leaves the controls around the anchor free.
    void showRelativeToRect(const QRectF &rect, QWidget *anchor);
    // The rectangle last shown against, in global coordinates.
    QRect positioningRect() const { return m_positioningRect; }

    // Where the popover goes for a rectangle (global) and a size, kept below
    // `ceiling` (global y) and on `screen` (available area).
    static QPoint originFor(const QRect &rect, const QSize &size, int ceiling, const QRect &screen);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void watchWindow(QWidget *window);

    QPointer<QWidget> m_watchedWindow;
    QPointer<QWidget> m_contentView;
    QRect m_positioningRect;
};
