# The desktop's own settings windows that the app may open.
add_library(AmporaPlatformDesktopSettings STATIC
  PLDesktopNotificationSettings.cpp PLDesktopNotificationSettings.h
)
target_include_directories(AmporaPlatformDesktopSettings PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(AmporaPlatformDesktopSettings PUBLIC ampora_common_cfg Qt6::Core AmporaPlatform)
