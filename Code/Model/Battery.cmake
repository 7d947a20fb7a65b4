# Battery model sources: target_sources(AmporaModel PRIVATE ...)
