/*
 * Default answers for the optional questions: none for colours, title and duration and an empty
 * description, so a source that overrides only the two required methods leaves the graph on its
 * own settings.
 */
#include "MWStackedBarGraphDataSource.h"

std::optional<QColor> MWStackedBarGraphDataSource::backgroundColorForBarAtIndex(MWStackedBarGraph *, int)
{
    return std::nullopt;
}

std::optional<QColor> MWStackedBarGraphDataSource::foregroundColorForBarAtIndex(MWStackedBarGraph *, int, int)
{
    return std::nullopt;
}

std::optional<QString> MWStackedBarGraphDataSource::titleForBarAtIndex(MWStackedBarGraph *, int)
{
    return std::nullopt;
}

std::optional<double> MWStackedBarGraphDataSource::animationDurationForBarAtIndex(MWStackedBarGraph *, int)
{
    return std::nullopt;
}

QString MWStackedBarGraphDataSource::accessibleDescriptionForBarAtIndex(MWStackedBarGraph *, int)
{
    return QString();
}
