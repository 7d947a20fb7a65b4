#pragma once

#include <QString>
#include <memory>

// A background activity that keeps the system from throttling the process
// while it records. Linux has nothing of the kind to hold, so an activity is
// only a token: begin and end keep their places in the code that uses them.
class PLProcessActivity
{
public:
    // The background option of the activity API.
    static constexpr quint64 activityBackground = 0xFF;

    struct Token
    {
        quint64 options = 0;
        QString reason;
    };

    static std::unique_ptr<Token> beginActivity(quint64 options, const QString &reason);
    static void endActivity(std::unique_ptr<Token> token);
};
