#pragma once

#include "APWearCalculator.h"

#include <QWidget>
#include <optional>

// The battery's health month by month as a line, with the design capacity
// as 100 %, the replacement threshold as a dashed line and the forecast as
// a dotted extension. Hovering (or Left/Right with focus) picks a month.
class APWearGraphView : public QWidget
{
    Q_OBJECT

public:
    explicit APWearGraphView(QWidget *parent = nullptr);

    void setReport(const APWearReport &report);
    const APWearReport &report() const { return m_report; }

    std::optional<qsizetype> highlightedPoint() const { return m_highlighted; }
    void setHighlightedPoint(std::optional<qsizetype> index);
    // Moves the highlight by `step` months on the line (Left/Right).
    void moveHighlight(int step);
    // Where the point sits in the widget, for anchoring a popover.
    QRectF rectOfPoint(qsizetype index) const;

    // The month's figures as one line of text, for popovers and assistive technology.
    static QString describe(const APWearPoint &point);
    // "March 2025" in the user's language.
    static QString monthName(int monthIndex);
    // What the forecast says, in a sentence.
    static QString describe(const APWearForecast &forecast);

    QSize sizeHint() const override { return {560, 240}; }

Q_SIGNALS:
    void highlightedPointChanged(std::optional<qsizetype> index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF plotRect() const;
    QPointF pointPosition(qsizetype index) const;
    void updateAccessibleText();

    APWearReport m_report;
    std::optional<qsizetype> m_highlighted;
};
