#pragma once

#include <QWidget>

// A thin decorative shade: grey at the bottom edge, fading out by 65 % of
// the height.
class STGradientLineView : public QWidget
{
    Q_OBJECT

public:
    explicit STGradientLineView(QWidget *parent = nullptr);

    void draw(QPainter &painter, const QRectF &bounds) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
