# Status item presentation: add_library(AmporaPlatformStatusItem ...)
