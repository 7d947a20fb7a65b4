# The power history window and its hover popover.
add_library(AmporaHistoryWindow STATIC
  Controllers/APChartPopoverViewController.h Controllers/APChartPopoverViewController.ui
  Controllers/APChartWindowController.cpp Controllers/APChartWindowController.h
  Controllers/APChartWindowController.ui
  Controllers/APWearPage.cpp Controllers/APWearPage.h
)
# The controllers' headers include their generated layouts.
target_include_directories(AmporaHistoryWindow PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR}/Controllers
  ${CMAKE_CURRENT_BINARY_DIR}/AmporaHistoryWindow_autogen/include)
target_link_libraries(AmporaHistoryWindow PUBLIC ampora_common_cfg Qt6::Widgets
  AmporaGraph AmporaWearViews AmporaKitButtons AmporaKitWidgets AmporaHistory AmporaKit AmporaPlatform AmporaPlatformTimeZone AmporaPlatformStatusItem)
