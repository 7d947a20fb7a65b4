# Sources of the Notifications area: target_sources(AmporaPlatform PRIVATE ...)
