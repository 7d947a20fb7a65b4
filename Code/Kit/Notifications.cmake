# Notification delivery centre and windows: add_library(AmporaKitNotifications ...)
