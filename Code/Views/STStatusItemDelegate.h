#pragma once

#include <optional>

// Receives the status item's clicks. Both operations are optional: a
// delegate that does not override one does not answer it.
class STStatusItemDelegate
{
public:
    virtual ~STStatusItemDelegate() = default;

    // The icon was clicked with the primary button.
    virtual void menuIconWasClicked() { }
    // Whether the context menu may open now; none when not answered, which
    // keeps the menu closed.
    virtual std::optional<bool> menuShouldShow() { return std::nullopt; }
};
