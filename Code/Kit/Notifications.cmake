# Notification delivery: the centre and its records need no display; the own
# notification windows live in their own widget target and install
# themselves into the centre (MWNWindowStack::installIn).
add_library(AmporaKitNotifications STATIC
  MWUserNotification.cpp MWUserNotification.h
  MWUserNotificationCenter.cpp MWUserNotificationCenter.h
  MWUserNotificationCenterDelegate.h
  MWUserNotificationWindowPresenter.h
)
target_include_directories(AmporaKitNotifications PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(AmporaKitNotifications
  PUBLIC ampora_common_cfg Qt6::Core Qt6::Gui AmporaKit AmporaPlatformNotifications)

add_library(AmporaKitNotificationWindows STATIC
  MWNBackgroundView.cpp MWNBackgroundView.h
  MWNWindowStack.cpp MWNWindowStack.h
  MWUserNotificationWindowController.cpp MWUserNotificationWindowController.h
  MWUserNotificationWindowController.ui
)
# The controller's header includes its generated layout.
target_include_directories(AmporaKitNotificationWindows PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_BINARY_DIR}/AmporaKitNotificationWindows_autogen/include)
target_link_libraries(AmporaKitNotificationWindows
  PUBLIC ampora_common_cfg Qt6::Widgets AmporaKitWidgets AmporaKitNotifications)
