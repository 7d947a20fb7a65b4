# Custom views of the main window: its background and docking geometry, the
# progress bar and the decorative line.
add_library(AmporaMainWindowViews STATIC
  Views/APProgressView.cpp Views/APProgressView.h
  Views/STDockAnchor.cpp Views/STDockAnchor.h
  Views/STDockPlacement.cpp Views/STDockPlacement.h
  Views/STTransparentPanel.cpp Views/STTransparentPanel.h
  Views/STWindowBackgroundView.cpp Views/STWindowBackgroundView.h
)
target_include_directories(AmporaMainWindowViews PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Views)
target_link_libraries(AmporaMainWindowViews PUBLIC ampora_common_cfg Qt6::Widgets AmporaKitWidgets)
