#pragma once

#include <QString>
#include <optional>

// Registers a program to be started when the user logs in.
class PLLoginItems
{
public:
    virtual ~PLLoginItems() = default;

    // Adds (enabled) or removes the login item of the program with this
    // identifier. Returns false when the system refused.
    virtual bool setEnabled(const QString &identifier, bool enabled) = 0;
    // Whether the system will start that program at login; none when this
    // kind of login item cannot tell.
    virtual std::optional<bool> isEnabled(const QString &identifier) const
    {
        Q_UNUSED(identifier);
        return std::nullopt;
    }

    // Points a login item that is on at this copy of the program, when it
    // starts another one (an older install layout, a moved tree). Leaves
    // an item that is off, or that the desktop switched off, as it is.
    // Returns false when the system refused.
    virtual bool renew(const QString &identifier)
    {
        Q_UNUSED(identifier);
        return true;
    }

    // The implementation the program uses; tests may put their own in place
    // (the caller keeps ownership, pass nullptr to restore the real one).
    static PLLoginItems *shared();
    static void setShared(PLLoginItems *items);
};
