# Sources of the NotificationRules area: target_sources(AmporaModel PRIVATE ...)
