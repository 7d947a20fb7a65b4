#pragma once

#include "MWStackedBar.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class MWStackedBarGraphDataSource;
class MWStackedBarGraphDelegate;
class QPainter;
class QVariantAnimation;

// A row of vertical bars side by side, each a stack of coloured segments
// from the bottom up, with titles under a few well-spaced bars. Everything
// shown comes from the data source; hovering is reported to the delegate.
//
// Values and colours are asked once per reload and kept, so a resize only
// re-positions and repaints. Nothing is laid out or animated while the graph
// is hidden; a reload made then grows its bars when the graph is shown.
class MWStackedBarGraph : public QWidget
{
    Q_OBJECT

public:
    explicit MWStackedBarGraph(QWidget *parent = nullptr);
    ~MWStackedBarGraph() override;

    // Neither is owned.
    MWStackedBarGraphDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(MWStackedBarGraphDataSource *dataSource) { m_dataSource = dataSource; }
    MWStackedBarGraphDelegate *delegate() const { return m_delegate; }
    void setDelegate(MWStackedBarGraphDelegate *delegate) { m_delegate = delegate; }

    bool isAnimated() const { return m_animated; }
    void setAnimated(bool animated);
    // Seconds a bar takes to grow unless the data source says otherwise.
    double animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(double seconds);
    // The gap between bars, and how far beside a bar the pointer still counts.
    double barMargin() const { return m_barMargin; }
    void setBarMargin(double margin);
    // Head room above the tallest bar, as a share of its total.
    double maxValuePadding() const { return m_maxValuePadding; }
    void setMaxValuePadding(double padding) { m_maxValuePadding = padding; }
    // The scale top is at least this, so that bars of a fixed span (an
    // hour, a day) are measured against that span and not against the
    // tallest of them. 0: the tallest bar alone sets the scale.
    double minimumScaleTop() const { return m_minimumScaleTop; }
    void setMinimumScaleTop(double value) { m_minimumScaleTop = value; }
    // Faint lines across the bars at these values, each with its text; the
    // next reload shows them.
    struct ScaleMark
    {
        double value = 0;
        QString text;
    };
    void setScaleMarks(const QList<ScaleMark> &marks);
    QList<ScaleMark> scaleMarks() const { return m_scaleMarks; }
    // The value at the top of every bar since the last reload.
    double scaleTop() const { return m_maxValue; }
    bool showsLabels() const { return m_showsLabels; }
    void setShowsLabels(bool showsLabels);
    // Given to every bar; an empty list or an invalid colour leaves the
    // bars' own.
    QList<QColor> barForegroundColors() const { return m_barForegroundColors; }
    void setBarForegroundColors(const QList<QColor> &colors);
    QColor barBackgroundColor() const { return m_barBackgroundColor; }
    void setBarBackgroundColor(const QColor &color);

    void reload() { reloadAnimated(m_animated); }
    void reloadAnimated(bool animated);

    int numberOfBars() const { return int(m_bars.size()); }
    const MWStackedBar *barAtIndex(int index) const;
    // The bar's rectangle in the graph; a null rectangle beyond the bars, an
    // empty one while the bars are not laid out (the graph is hidden).
    QRectF rectForBarAtIndex(int index) const;
    // The titles on show, by bar, as last laid out.
    QHash<int, QString> visibleLabels() const;
    // The bar's title as assistive technology reads it, and its description.
    QString accessibleTitleForBar(int index) const;
    QString accessibleDescriptionForBar(int index) const;

    // Both none when the pointer is over no bar.
    void reportHoverAt(const QPointF &point);

    // The bar the keyboard is on while the graph has the focus: Left and
    // Right (Home, End) move it, and the delegate hears of it as of a
    // hovered bar, so its details show as they do under the pointer.
    std::optional<int> keyboardBar() const;
    void moveKeyboardBar(int step);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void resetBars();
    void layOutBars();
    void calculateScale();
    void positionBars();
    void layOutLabels();
    void positionLabels();
    void drawBars(bool animated);
    void drawScaleMarks(QPainter &painter) const;
    void layOutIfVisible();
    void startGrowthIfVisible();
    double growthElapsed() const;
    QFont labelFont() const;
    void reportHover(std::optional<int> bar, std::optional<int> segment);
    void announceBarsChanged();
    void setKeyboardBar(std::optional<int> bar);
    void drawKeyboardRing(QPainter &painter) const;

    MWStackedBarGraphDataSource *m_dataSource = nullptr;
    MWStackedBarGraphDelegate *m_delegate = nullptr;
    bool m_animated = true;
    double m_animationDuration = 0.3;
    double m_barMargin = 2;
    double m_maxValuePadding = 0.1;
    double m_minimumScaleTop = 0;
    QList<ScaleMark> m_scaleMarks;
    bool m_showsLabels = true;
    QList<QColor> m_barForegroundColors;
    QColor m_barBackgroundColor;

    QList<MWStackedBar> m_bars;
    double m_maxValue = 0;
    QHash<int, QList<double>> m_valueCache;
    QHash<int, QList<QColor>> m_foregroundColorCache;
    QHash<int, QColor> m_backgroundColorCache;
    // Bars that carry a title, and where the titles went at the last layout.
    QList<int> m_labelBars;
    struct Label
    {
        int bar = 0;
        QString text;
        QRectF frame;
        bool leftAligned = false;
    };
    QList<Label> m_labels;
    bool m_laidOut = false;
    // A reload asked for growth that has not started: the graph was hidden.
    bool m_growthPending = false;
    std::unique_ptr<QVariantAnimation> m_growth;
    std::optional<int> m_keyboardBar;
    // The focus came by the keyboard: the ring shows (a click shows none).
    bool m_keyboardFocus = false;
};
