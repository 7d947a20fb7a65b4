# Notification sounds: list(APPEND AMPORA_RESOURCE_FILES Sounds/...)
