# Self-drawn buttons, their cells and themes.
add_library(AmporaKitButtons STATIC
  MWButton.cpp MWButton.h
  MWButtonCell.cpp MWButtonCell.h
  MWButtonTextDrawing.cpp MWButtonTextDrawing.h
  MWButtonTitleAttributes.h
  MWMavericksButtonCell.cpp MWMavericksButtonCell.h
  MWMavericksButtonTheme.cpp MWMavericksButtonTheme.h
  MWPushButtonTheme.cpp MWPushButtonTheme.h
  MWTexturedButtonTheme.cpp MWTexturedButtonTheme.h
)
target_include_directories(AmporaKitButtons PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(AmporaKitButtons PUBLIC ampora_common_cfg Qt6::Widgets AmporaKitWidgets AmporaPlatform)
