#include "PLLogCategories.h"

// Debug lines are chatter: off unless asked for.
Q_LOGGING_CATEGORY(lcBattery, "ampora.battery", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStore, "ampora.store", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHistory, "ampora.history", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNotifications, "ampora.notifications", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStatusItem, "ampora.statusitem", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWindow, "ampora.window", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "ampora.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSystem, "ampora.system", QtInfoMsg)
