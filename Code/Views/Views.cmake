# Custom views: target_sources(AmporaControllers PRIVATE ...)
