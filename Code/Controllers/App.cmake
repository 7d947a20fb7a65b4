# The application controller.
add_library(AmporaApp STATIC
  Controllers/APAppDelegate.cpp Controllers/APAppDelegate.h
)
target_include_directories(AmporaApp PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Controllers)
target_link_libraries(AmporaApp PUBLIC ampora_common_cfg Qt6::Widgets Qt6::DBus
  AmporaViews AmporaModel AmporaHistory AmporaHistoryRecorder AmporaNotificationRules AmporaKitNotificationWindows
  AmporaPlatformStatusItem AmporaPreferences AmporaMainWindow AmporaKitCore AmporaPlatformWindowSystem AmporaPlatformTimeZone AmporaPlatformWorkspace)
