# Desktop notifications and sounds: add_library(AmporaPlatformNotifications ...)
