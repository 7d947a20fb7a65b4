#pragma once

#include <QScrollArea>

// A scroll area whose content never moves by wheel, trackpad or swipe; such
// events pass on to the enclosing widgets instead.
class MWNoScrollView : public QScrollArea
{
    Q_OBJECT

public:
    explicit MWNoScrollView(QWidget *parent = nullptr);

protected:
    bool viewportEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
