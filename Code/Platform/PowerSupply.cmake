# Sources of the PowerSupply area: target_sources(AmporaPlatform PRIVATE ...)
