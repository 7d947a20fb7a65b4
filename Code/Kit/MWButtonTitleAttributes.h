#pragma once

#include "MWShadow.h"

#include <QColor>
#include <optional>

// How a themed button's title is drawn.
struct MWButtonTitleAttributes
{
    QColor foreground;
    std::optional<MWShadow> shadow;
    // Extra space between letters, in points; 0 is the font's own.
    double kerning = 0;

    friend bool operator==(const MWButtonTitleAttributes &, const MWButtonTitleAttributes &) = default;
};
