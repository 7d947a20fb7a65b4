#pragma once

#include <QString>

// Registers a program to be started when the user logs in.
class PLLoginItems
{
public:
    virtual ~PLLoginItems() = default;

    // Adds (enabled) or removes the login item of the program with this
    // identifier. Returns false when the system refused.
    virtual bool setEnabled(const QString &identifier, bool enabled) = 0;

    // The implementation the program uses; tests may put their own in place
    // (the caller keeps ownership, pass nullptr to restore the real one).
    static PLLoginItems *shared();
    static void setShared(PLLoginItems *items);
};
