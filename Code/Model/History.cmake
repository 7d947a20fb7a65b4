# Sources of the History area: target_sources(AmporaModel PRIVATE ...)
