#pragma once

// Bucket sizes of the power history.
enum APChartInterval : int {
    APChartIntervalHour = 0,
    APChartIntervalDay = 1,
    APChartIntervalWeekOfYear = 2,
    APChartIntervalMonth = 3,
    APChartIntervalYear = 4,
};
