# Test programs of this area: ampora_add_test(...)
# The rules over a fake power_supply folder. No session bus here, so the
# shared delivery centre uses its own-window side.
ampora_add_test(NotificationRulesTests
  SOURCES model/NotificationRulesTests.cpp kit/NotificationTestSupport.h
  LIBS AmporaModel AmporaKit
  ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/ampora-no-bus)
target_include_directories(NotificationRulesTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/kit)

# End to end: the shared rules, a fake battery at 4 % and dunst on a
# private session bus and display.
ampora_add_test(NotificationRulesDesktopTests NO_WIDGETS
  SOURCES model/NotificationRulesDesktopTests.cpp kit/NotificationDaemon.cpp kit/NotificationDaemon.h
  LIBS AmporaModel Qt6::DBus)
target_include_directories(NotificationRulesDesktopTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/kit)
