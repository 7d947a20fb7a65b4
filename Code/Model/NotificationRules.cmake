# Battery notification rules. Needs no display: own notification windows,
# when the desktop has no notification service, come from the widget side
# (MWNWindowStack::installIn).
add_library(AmporaNotificationRules STATIC APBatteryNotifications.cpp APBatteryNotifications.h)
target_include_directories(AmporaNotificationRules PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(AmporaNotificationRules
  PUBLIC ampora_common_cfg Qt6::Core AmporaModel AmporaKitNotifications AmporaPlatformNotifications
         AmporaSleepWake)
