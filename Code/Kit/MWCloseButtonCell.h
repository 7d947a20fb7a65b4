#pragma once

#include "MWMavericksButtonCell.h"

// Always draws with the close theme, whatever the bezel style.
class MWCloseButtonCell : public MWMavericksButtonCell
{
public:
    MWCloseButtonCell();
};
