# Desktop notifications (org.freedesktop.Notifications on the session bus)
# and notification sounds (libcanberra, freedesktop sound themes).
add_library(AmporaPlatformNotifications STATIC
  PLDesktopNotifications.cpp PLDesktopNotifications.h
  PLIconTheme.cpp PLIconTheme.h
  PLNotificationsInterface.h
  PLSound.cpp PLSound.h
  PLSystemSounds.cpp PLSystemSounds.h
)
target_include_directories(AmporaPlatformNotifications PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(AmporaPlatformNotifications
  PUBLIC ampora_common_cfg Qt6::Core Qt6::DBus AmporaPlatform
  PRIVATE PkgConfig::CANBERRA)
