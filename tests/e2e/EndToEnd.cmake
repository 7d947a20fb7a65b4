# The real Ampora program in a private session: a private bus with a
# stand-in StatusNotifierWatcher, or Xvfb with a real XEmbed tray (trayer),
# and a fake battery.
ampora_add_test(AmporaEndToEndTests
  SOURCES e2e/AmporaEndToEndTests.cpp e2e/DesktopSession.cpp e2e/DesktopSession.h
  LIBS Qt6::DBus
  LABELS e2e)
add_dependencies(AmporaEndToEndTests Ampora)
target_compile_definitions(AmporaEndToEndTests PRIVATE AMPORA_TESTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
target_include_directories(AmporaEndToEndTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)

# Ending the real program the way a session does.
ampora_add_test(AmporaQuitTests
  SOURCES e2e/AmporaQuitTests.cpp
  LIBS AmporaHistory Qt6::DBus
  LABELS e2e)
add_dependencies(AmporaQuitTests Ampora)
