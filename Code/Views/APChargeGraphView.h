#pragma once

#include "APChargeHistory.h"

#include <QWidget>
#include <optional>

// The charge level of one page as a line over time, 0 to 100 %, broken
// where nothing was recorded. Hovering (or the arrow keys with focus) picks
// a point; its time and charge go to the popover and to assistive
// technology.
class APChargeGraphView : public QWidget
{
    Q_OBJECT

public:
    explicit APChargeGraphView(QWidget *parent = nullptr);

    void setPoints(const QList<APChargePoint> &points, const APDateRange &range, APChargeHistory::Span span);
    const QList<APChargePoint> &points() const { return m_points; }

    std::optional<qsizetype> highlightedPoint() const { return m_highlighted; }
    void setHighlightedPoint(std::optional<qsizetype> index);
    // Moves the highlight by `step` points; from nothing, Right starts at
    // the first point and Left at the last.
    void moveHighlight(qsizetype step);
    // Where the point sits in the widget, for anchoring a popover.
    QRectF rectOfPoint(qsizetype index) const;
    // The point drawn nearest to x, when it lies within a few pixels.
    std::optional<qsizetype> pointNear(double x) const;
    // Each run of points without a gap, as the line is drawn: first and
    // last index.
    QList<std::pair<qsizetype, qsizetype>> runs() const;

    QSize sizeHint() const override { return {560, 240}; }

Q_SIGNALS:
    void highlightedPointChanged(std::optional<qsizetype> index);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF plotRect() const;
    QPointF position(double date, double charge) const;
    void updateAccessibleText();

    QList<APChargePoint> m_points;
    // Worked out once a page: the time axis's marks and texts, and the
    // readings that assistive technology hears.
    QList<std::pair<double, QString>> m_marks;
    QStringList m_summary;
    APDateRange m_range;
    APChargeHistory::Span m_span = APChargeHistory::Day;
    std::optional<qsizetype> m_highlighted;
};
