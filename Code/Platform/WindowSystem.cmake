# The window system beyond Qt: compositor, sticky windows, X11 under Wayland.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
add_library(AmporaPlatformWindowSystem STATIC
  PLScreenPixels.cpp PLScreenPixels.h
  PLWindowSystem.cpp PLWindowSystem.h
  PLXSettings.cpp PLXSettings.h
)
target_include_directories(AmporaPlatformWindowSystem PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(AmporaPlatformWindowSystem
  PUBLIC ampora_common_cfg Qt6::Gui AmporaPlatform
  PRIVATE PkgConfig::XCB)
