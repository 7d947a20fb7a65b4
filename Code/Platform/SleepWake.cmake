# Sources of the SleepWake area: target_sources(AmporaPlatform PRIVATE ...)
