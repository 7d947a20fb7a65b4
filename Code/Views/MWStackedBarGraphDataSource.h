#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class MWStackedBarGraph;

// What a stacked bar graph shows. The optional questions answer none when
// the source has nothing to say; the graph then uses its own settings.
class MWStackedBarGraphDataSource
{
public:
    virtual ~MWStackedBarGraphDataSource() = default;

    virtual int numberOfBarsInBarGraph(MWStackedBarGraph *graph) = 0;
    // Segment values, bottom segment first.
    virtual QList<double> valuesForBarAtIndex(MWStackedBarGraph *graph, int index) = 0;

    virtual std::optional<QColor> backgroundColorForBarAtIndex(MWStackedBarGraph *graph, int index);
    virtual std::optional<QColor> foregroundColorForBarAtIndex(MWStackedBarGraph *graph, int index, int item);
    virtual std::optional<QString> titleForBarAtIndex(MWStackedBarGraph *graph, int index);
    // Seconds the bar takes to grow after a reload.
    virtual std::optional<double> animationDurationForBarAtIndex(MWStackedBarGraph *graph, int index);
    // What assistive technology reads for the bar besides its title.
    virtual QString accessibleDescriptionForBarAtIndex(MWStackedBarGraph *graph, int index);
};
