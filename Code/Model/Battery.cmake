# Sources of the Battery area: target_sources(AmporaModel PRIVATE ...)
