# Sleep and wake reports.
add_library(AmporaSleepWake STATIC PLSleepWake.cpp PLSleepWake.h)
target_include_directories(AmporaSleepWake PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(AmporaSleepWake PUBLIC ampora_common_cfg Qt6::Core AmporaPlatform)
