# Test programs of this area: ampora_add_test(...)
# The rules over a fake power_supply folder. No session bus here, so the
# shared delivery centre uses its own-window side.
ampora_add_test(NotificationRulesTests
  SOURCES model/NotificationRulesTests.cpp kit/NotificationTestSupport.h
  LIBS AmporaNotificationRules AmporaKitNotificationWindows
  ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/ampora-no-bus)
target_include_directories(NotificationRulesTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/kit)
