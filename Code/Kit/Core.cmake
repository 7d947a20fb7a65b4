# A small stand-in for the shared application framework: the welcome
# window, rating and the launch configuration.
add_library(AmporaKitCore STATIC
  Core/MWCConfig.cpp Core/MWCConfig.h
  Core/MWCHappinessManager.h
  Core/MWCWelcomeNotifications.h
  Core/MWCWelcomeWindowController.cpp Core/MWCWelcomeWindowController.h
  Core/MWCWelcomeWindowController.ui
  Core/MWCore.cpp Core/MWCore.h
)
target_include_directories(AmporaKitCore PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Core
  ${CMAKE_CURRENT_BINARY_DIR}/AmporaKitCore_autogen/include)
target_link_libraries(AmporaKitCore PUBLIC ampora_common_cfg Qt6::Widgets Qt6::DBus AmporaKitWidgets AmporaKit AmporaPlatform)
