# Sleep and wake reports (logind), and the process activity that has no
# Linux counterpart.
add_library(AmporaSleepWake STATIC
  PLLogindWatcher.cpp PLLogindWatcher.h
  PLSystemBus.h
  PLProcessActivity.cpp PLProcessActivity.h
  PLSleepWake.cpp PLSleepWake.h
)
target_include_directories(AmporaSleepWake PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(AmporaSleepWake PUBLIC ampora_common_cfg Qt6::Core AmporaPlatform PRIVATE Qt6::DBus)
