# Test programs of this area: ampora_add_test(...)
# Delivery: the desktop's notification service (dunst on a private bus and
# display) and the own-window side without one.
ampora_add_test(NotificationDeliveryTests NO_WIDGETS
  SOURCES
    kit/NotificationDeliveryTests.cpp
    kit/NotificationDaemon.cpp kit/NotificationDaemon.h
    kit/NotificationTestSupport.h
  LIBS AmporaKitNotifications Qt6::DBus
  ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/ampora-no-bus)

# The own notification windows, on the offscreen platform.
ampora_add_test(NotificationWindowTests
  SOURCES kit/NotificationWindowTests.cpp kit/NotificationTestSupport.h
  LIBS AmporaKit)

# Notification sounds: the sound folders, the list and playing.
ampora_add_test(NotificationSoundTests NO_GUI
  SOURCES kit/NotificationSoundTests.cpp
  LIBS AmporaPlatformSession)
