# Time zone changes: timedated on the system bus and /etc/localtime.
add_library(AmporaPlatformTimeZone STATIC
  PLTimedatePropertiesInterface.cpp PLTimedatePropertiesInterface.h
  PLTimeZoneWatcher.cpp PLTimeZoneWatcher.h
)
target_include_directories(AmporaPlatformTimeZone PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(AmporaPlatformTimeZone PUBLIC ampora_common_cfg Qt6::Core Qt6::DBus AmporaPlatform
  PRIVATE ICU::uc ICU::i18n)
