# The command line. `Ampora` in the bundle is a small program that links
# no GUI library: it runs the print-and-exit commands itself (status bars
# call them every few seconds) and hands everything else to the app,
# AmporaApp beside it, by exec, so the process and its arguments stay the
# same.
add_library(AmporaCommandLineFormat STATIC Controllers/APCommandLineFormat.cpp Controllers/APCommandLineFormat.h)
target_include_directories(AmporaCommandLineFormat PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Controllers)
target_link_libraries(AmporaCommandLineFormat PUBLIC ampora_common_cfg Qt6::Core AmporaHistory AmporaBattery ICU::uc ICU::i18n)

add_library(AmporaCommandLine STATIC Controllers/APCommandLine.cpp Controllers/APCommandLine.h)
target_include_directories(AmporaCommandLine PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Controllers)
target_link_libraries(AmporaCommandLine PUBLIC ampora_common_cfg Qt6::Core
  AmporaStatusCommand AmporaHistoryCommand AmporaPlatform)

add_executable(AmporaCommand commandline_main.cpp)
target_link_libraries(AmporaCommand PRIVATE AmporaCommandLine)
# Only what the commands call becomes a dependency of the binary: the
# libraries above are shared with the app, which needs much more.
target_link_options(AmporaCommand PRIVATE -Wl,--as-needed)
set_target_properties(AmporaCommand PROPERTIES
  OUTPUT_NAME Ampora
  RUNTIME_OUTPUT_DIRECTORY "${AMPORA_BUNDLE_DIR}/MacOS")
