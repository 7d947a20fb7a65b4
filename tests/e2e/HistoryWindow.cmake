# The history window on a real X display under openbox; it also renews the
# window's screenshots in docs/.
add_executable(HistoryWindowDesktopTests e2e/HistoryWindowDesktopTests.cpp)
target_link_libraries(HistoryWindowDesktopTests PRIVATE AmporaTestSupport AmporaControllers Qt6::DBus)
target_compile_definitions(HistoryWindowDesktopTests PRIVATE AMPORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(HistoryWindowDesktopTests AmporaResources)
add_test(NAME HistoryWindowDesktopTests
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/support/WithPrivateDisplay.sh 1280x800x24 $<TARGET_FILE:HistoryWindowDesktopTests>)
set_tests_properties(HistoryWindowDesktopTests PROPERTIES
  ENVIRONMENT "AMPORA_RESOURCES_DIR=${AMPORA_RESOURCES_DIR};QT_QPA_PLATFORM=xcb;TZ=Europe/Berlin;LANG=en_US.UTF-8;LC_ALL=en_US.UTF-8"
  TIMEOUT 300
  LABELS e2e)
