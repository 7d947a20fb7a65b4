# Battery notification rules: add_library(AmporaNotificationRules ...)
