# The status item's geometry, drawing and clicks, and the check boxes and
# sliders of the app's style, under the offscreen platform.
ampora_add_test(StatusItemTests
  SOURCES views/STStatusItemTests.cpp views/ControlStyleTests.cpp
  LIBS AmporaViews AmporaKit)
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

# The desktop's darkness from its settings daemon (XSETTINGS) on a real X
# display, where no settings portal answers.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
add_executable(AppearanceDesktopTests views/AppearanceDesktopTests.cpp)
target_link_libraries(AppearanceDesktopTests PRIVATE AmporaTestSupport AmporaPlatform PkgConfig::XCB)
add_dependencies(AppearanceDesktopTests AmporaResources)
add_test(NAME AppearanceDesktopTests
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/support/WithPrivateDisplay.sh 640x480x24 $<TARGET_FILE:AppearanceDesktopTests>)
set_tests_properties(AppearanceDesktopTests PROPERTIES
  ENVIRONMENT "AMPORA_RESOURCES_DIR=${AMPORA_RESOURCES_DIR};QT_QPA_PLATFORM=xcb"
  TIMEOUT 120
  LABELS e2e)
