/*
 * Builds a button cell that draws with the open theme, which is fixed at construction.
 */
#include "MWOpenButtonCell.h"

#include "MWOpenButtonTheme.h"

MWOpenButtonCell::MWOpenButtonCell()
    : MWMavericksButtonCell(std::make_unique<MWOpenButtonTheme>())
{ }
