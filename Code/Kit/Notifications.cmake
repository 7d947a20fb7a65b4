# Notification delivery and windows: add_library(AmporaKitWidgets ...) and its sources.
