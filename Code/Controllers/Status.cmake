# The --status command.
add_library(AmporaStatusCommand STATIC Controllers/APStatusCommand.cpp Controllers/APStatusCommand.h)
target_include_directories(AmporaStatusCommand PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Controllers)
target_link_libraries(AmporaStatusCommand PUBLIC ampora_common_cfg AmporaBattery AmporaKit AmporaPlatform
  AmporaPowerSupplyReading AmporaCommandLineFormat)
