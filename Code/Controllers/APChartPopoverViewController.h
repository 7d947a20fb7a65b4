#pragma once

#include "MWViewController.h"
#include "ui_APChartPopoverViewController.h"

// The hover popover's content: a bar's date with its three durations, or
// its date alone when nothing was recorded.
class APChartPopoverViewController : public MWViewController
{
    Q_OBJECT

public:
    using Layout = Ui::APChartPopoverViewController;
    Layout ui;

    APChartPopoverViewController() = default;
};
