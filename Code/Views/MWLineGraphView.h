#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPolygonF>
#include <QWidget>

class MWLineGraphDataSource;

// A line over a filled area in an XY plot without axes, drawn with QPainter
// into a cached image. A graph that only moves on by a record at a time
// (a live graph) shifts its image and draws just the newest piece; anything
// else (a new scale, a new size) draws it all again. A hidden graph draws
// nothing until it is shown.
class MWLineGraphView : public QWidget
{
    Q_OBJECT

public:
    struct Range
    {
        double location = 0;
        double length = 1;
        bool operator==(const Range &) const = default;
    };

    explicit MWLineGraphView(QWidget *parent = nullptr);
    ~MWLineGraphView() override;

    // Not owned; none draws nothing.
    void setDataSource(const MWLineGraphDataSource *dataSource);

    Range xRange() const { return m_xRange; }
    void setXRange(Range range);
    Range yRange() const { return m_yRange; }
    void setYRange(Range range);

    // Grows (negative) or shrinks the plot area inside the view's bounds.
    QMarginsF padding() const { return m_padding; }
    void setPadding(const QMarginsF &padding);

    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    // Fills from the line to `areaBaseValue`; an invalid colour: no fill.
    QColor areaFillColor() const { return m_areaFillColor; }
    void setAreaFillColor(const QColor &color);
    double areaBaseValue() const { return m_areaBaseValue; }
    void setAreaBaseValue(double value);

    // Asks the data source for every point again.
    void reloadData();
    // Every record moved `count` places towards the start and `count` new
    // ones came in at the end; the x and y ranges are as they were.
    void reloadDataScrolled(int count = 1);

    // The plot area in the view's coordinates, and a record's place in it.
    QRectF plotArea() const;
    QPointF pointFor(double x, double y) const;

    // Brings the cached image up to date and paints it; paintEvent uses
    // it, benchmarks call it on an image of their own.
    void draw(QPainter &painter);
    // Whether the last draw could shift the image instead of drawing it all.
    bool lastDrawWasScrolled() const { return m_lastDrawWasScrolled; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void invalidate();
    void render(const QRectF &clip);
    void drawPiece(QPainter &painter, const QPolygonF &all, const QRectF &clip) const;
    bool scrollImage(int records);

    const MWLineGraphDataSource *m_dataSource = nullptr;
    Range m_xRange;
    Range m_yRange;
    QMarginsF m_padding;
    QColor m_lineColor = Qt::black;
    double m_lineWidth = 1;
    QColor m_areaFillColor;
    double m_areaBaseValue = 0;

    QImage m_image;
    bool m_imageValid = false;
    int m_pendingScroll = 0;
    bool m_lastDrawWasScrolled = false;
};
