#pragma once

#include <QString>
#include <functional>

// The "[DEBUG]" / "DEBUG:" lines of the app. They go to syslog (the journal
// on systemd machines) and to stderr, so a user running from a terminal sees
// them too.
// Control and formatting characters in `line` are written as \xNN or
// \uNNNN, so that a value from outside can neither end the line nor hide
// part of it.
void mw_log(const QString &line);
QString mw_escapedLogText(const QString &text);

// Tests observe the log through an extra sink; pass nullptr to remove it.
using MWLogSink = std::function<void(const QString &line)>;
void mw_setLogSink(MWLogSink sink);
