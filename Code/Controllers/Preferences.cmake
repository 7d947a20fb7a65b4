# The preferences window and its panes.
set(AMPORA_SUPPORT_URL "" CACHE STRING "https address of the support page (the About pane hides its button when empty)")
set(AMPORA_WEBSITE_URL "" CACHE STRING "https address of the project's web site")
set(AMPORA_FACEBOOK_URL "" CACHE STRING "https address of the project's Facebook page")
set(AMPORA_TWITTER_URL "" CACHE STRING "https address of the project's Twitter page")

add_library(AmporaPreferences STATIC
  Controllers/Preferences/APNotificationSettingsWriter.cpp Controllers/Preferences/APNotificationSettingsWriter.h
  Controllers/Preferences/APPreferencesWindowCommands.cpp Controllers/Preferences/APPreferencesWindowCommands.h
  Controllers/Preferences/APNotificationsPreferencesViewController.cpp
  Controllers/Preferences/APNotificationsPreferencesViewController.h
  Controllers/Preferences/APNotificationsPreferencesViewController.ui
  Controllers/Preferences/DMGeneralPreferencesViewController.cpp
  Controllers/Preferences/DMGeneralPreferencesViewController.h
  Controllers/Preferences/DMGeneralPreferencesViewController.ui
  Controllers/Preferences/MWAboutViewController.cpp Controllers/Preferences/MWAboutViewController.h
  Controllers/Preferences/MWAboutViewController.ui
  Controllers/Preferences/MWPreferencesWindowController.cpp
  Controllers/Preferences/MWPreferencesWindowController.h
  Controllers/Preferences/MWPreferencesWindowController.ui
)
# The controllers' headers include their generated layouts.
target_include_directories(AmporaPreferences PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR}/Controllers/Preferences
  ${CMAKE_CURRENT_BINARY_DIR}/AmporaPreferences_autogen/include)
target_compile_definitions(AmporaPreferences PRIVATE
  AMPORA_SUPPORT_URL="${AMPORA_SUPPORT_URL}" AMPORA_WEBSITE_URL="${AMPORA_WEBSITE_URL}"
  AMPORA_FACEBOOK_URL="${AMPORA_FACEBOOK_URL}" AMPORA_TWITTER_URL="${AMPORA_TWITTER_URL}")
target_link_libraries(AmporaPreferences PUBLIC ampora_common_cfg Qt6::Widgets
  AmporaKit AmporaKitWidgets AmporaKitSwitch AmporaPlatform AmporaPlatformNotifications
  AmporaPlatformDesktopSettings AmporaPlatformStatusItem)
