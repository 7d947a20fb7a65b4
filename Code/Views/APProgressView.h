#pragma once

#include <QColor>
#include <QWidget>
#include <map>
#include <optional>

// A rounded bar showing a fraction, coloured by thresholds: the bar takes
// the colour of the greatest threshold not above its value.
class APProgressView : public QWidget
{
    Q_OBJECT

public:
    // Thresholds are single precision on purpose: 0.4f lies just above 0.4,
    // so a value of exactly 0.4 still takes the colour below it.
    using FillColors = std::map<float, QColor>;

    explicit APProgressView(QWidget *parent = nullptr);
    ~APProgressView() override;

    // Not clamped: a value above 1 fills the whole track.
    double doubleValue() const { return m_doubleValue; }
    void setDoubleValue(double value);
    // Used only while no thresholds are set; invalid is none.
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color);
    const std::optional<FillColors> &fillColors() const { return m_fillColors; }
    void setFillColors(const std::optional<FillColors> &colors);

    // A mark across the track at this fraction (the charge limit), or none.
    std::optional<double> marker() const { return m_marker; }
    void setMarker(std::optional<double> fraction);

    // The bar's colour now, or none.
    std::optional<QColor> currentFillColor() const;
    QColor trackColor() const;

    void draw(QPainter &painter, const QRectF &bounds) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void describe();

    double m_doubleValue = 0;
    std::optional<double> m_marker;
    QColor m_fillColor;
    std::optional<FillColors> m_fillColors;
};
