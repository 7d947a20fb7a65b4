#pragma once

#include <optional>

class MWStackedBarGraph;

// Told which bar and which of its segments the pointer is over.
class MWStackedBarGraphDelegate
{
public:
    virtual ~MWStackedBarGraphDelegate() = default;

    // Reported on every pointer move; none for the bar when the pointer is
    // over no bar or has left the graph, none for the segment when it is over
    // a bar but above (or beside) its segments.
    virtual void didHoverOverBarAtIndex(
        MWStackedBarGraph *graph, std::optional<int> barIndex, std::optional<int> valueIndex)
        = 0;
};
