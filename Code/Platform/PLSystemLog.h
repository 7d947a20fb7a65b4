#pragma once

#include <QString>
#include <functional>

// The "[DEBUG]" / "DEBUG:" lines of the app. They go to syslog (the journal
// on systemd machines) and, unless turned off, to stderr, so a user running
// the app from a terminal sees them too. Control and formatting characters
// in `line` are written as \xNN or \uNNNN, so that a value from outside can
// neither end the line nor hide part of it.
void mw_log(const QString &line);
QString mw_escapedLogText(const QString &text);

// Print-and-exit commands keep stderr for their own messages: their log
// lines go to syslog only unless the user asks for them (--verbose).
void mw_setLogToStandardError(bool enabled);

// Qt's own warnings take the same road as the log lines.
void mw_logQtMessages();

// Tests observe the log through an extra sink; pass nullptr to remove it.
using MWLogSink = std::function<void(const QString &line)>;
void mw_setLogSink(MWLogSink sink);
