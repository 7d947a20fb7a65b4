# Custom views (status item): add_library(AmporaViews ...)
