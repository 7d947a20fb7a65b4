/*
 * Builds a themed cell that always draws with a newly made close theme.
 */
#include "MWCloseButtonCell.h"

#include "MWCloseButtonTheme.h"

MWCloseButtonCell::MWCloseButtonCell()
    : MWMavericksButtonCell(std::make_unique<MWCloseButtonTheme>())
{ }
