#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// Every log line of Ampora goes through Qt's logging (one QLoggingCategory
// per area, PLLogCategories.h) to the one message handler installed here.
// It writes to syslog (the journal on systemd machines) at the priority of
// the message, and, unless turned off, to stderr, so a user running the app
// from a terminal sees the lines too. Debug lines of the app's categories
// are off unless asked for (--verbose, or QT_LOGGING_RULES). Control and
// formatting characters are written as \xNN or \uNNNN, so that a value from
// outside can neither end the line nor hide part of it.
void mw_installLogHandler();
QString mw_escapedLogText(const QString &text);

// The syslog priority of a Qt message: errors at LOG_ERR, conditions the
// user cannot fix at LOG_WARNING, chatter at LOG_DEBUG.
int mw_syslogPriority(QtMsgType type);

// Print-and-exit commands keep stderr for their own messages: their log
// lines go to syslog only unless the user asks for them (--verbose).
void mw_setLogToStandardError(bool enabled);

// Turns the debug lines of the app's categories on or off.
void mw_setVerboseLog(bool verbose);

// Tests observe the log through an extra sink; pass nullptr to remove it.
// Setting a sink installs the handler.
struct MWLogRecord
{
    int priority = 0; // a syslog priority, LOG_ERR … LOG_DEBUG
    QString category;
    QString line;
};
using MWLogSink = std::function<void(const MWLogRecord &record)>;
void mw_setLogSink(MWLogSink sink);
