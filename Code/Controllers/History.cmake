# The --history command.
add_library(AmporaHistoryCommand STATIC Controllers/APHistoryCommand.cpp Controllers/APHistoryCommand.h
  Controllers/APWearCommand.cpp Controllers/APWearCommand.h)
target_include_directories(AmporaHistoryCommand PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Controllers)
target_link_libraries(AmporaHistoryCommand PUBLIC ampora_common_cfg AmporaHistory AmporaBattery AmporaKit AmporaPlatform
  AmporaCommandLineFormat)
