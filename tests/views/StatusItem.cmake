# The status item's geometry, drawing and clicks, under the offscreen platform.
ampora_add_test(StatusItemTests
  SOURCES views/STStatusItemTests.cpp
  LIBS AmporaViews)
target_include_directories(StatusItemTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)

# The StatusNotifierItem and its menu on a private session bus, against a
# stand-in watcher (with and without label support).
ampora_add_test(StatusNotifierItemTests
  SOURCES views/PLStatusNotifierItemTests.cpp views/PLAppearanceTests.cpp views/PLPanelThemesTests.cpp e2e/DesktopSession.cpp e2e/DesktopSession.h
  LIBS AmporaViews Qt6::DBus)
target_compile_definitions(StatusNotifierItemTests PRIVATE AMPORA_TESTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
target_include_directories(StatusNotifierItemTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)

# The application controller's start-up and its upkeep of the status item,
# over a fake battery.
ampora_add_test(AppDelegateTests
  SOURCES views/APAppDelegateTests.cpp
  LIBS AmporaControllers)
target_include_directories(AppDelegateTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
