ampora_add_test(BatteryTests NO_WIDGETS
  SOURCES model/APBatteryTests.cpp model/StatusToolTipTests.cpp
  LIBS AmporaModel)

# `Ampora --status` end to end: runs the built app.
ampora_add_test(StatusCommandTests NO_GUI
  SOURCES model/StatusCommandTests.cpp
  LIBS AmporaKitCore)
add_dependencies(StatusCommandTests ampora-app)
