# The real program's main window docked in a real tray: the tips page from
# the keyboard and back, light and dark; renews the main window's
# screenshots in docs/ when AMPORA_DOCS_DIR is set.
ampora_add_test(TipsPageDesktopTests
  SOURCES e2e/TipsPageDesktopTests.cpp e2e/DesktopSession.cpp e2e/DesktopSession.h
  LIBS Qt6::DBus
  LABELS e2e)
add_dependencies(TipsPageDesktopTests ampora-app)
target_compile_definitions(TipsPageDesktopTests PRIVATE AMPORA_TESTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
target_include_directories(TipsPageDesktopTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
