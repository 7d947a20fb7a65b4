#pragma once

#include "MWMavericksButtonCell.h"

// Always draws with the open theme, whatever the bezel style.
class MWOpenButtonCell : public MWMavericksButtonCell
{
public:
    MWOpenButtonCell();
};
