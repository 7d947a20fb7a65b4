# Custom views: the status item.
add_library(AmporaViews STATIC
  Views/STBatteryGlyph.cpp Views/STBatteryGlyph.h
  Views/STContrast.cpp Views/STContrast.h
  Views/STImage.cpp Views/STImage.h
  Views/STStatusItem.cpp Views/STStatusItem.h
  Views/STStatusItemDelegate.h
)
target_include_directories(AmporaViews PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Views)
target_link_libraries(AmporaViews PUBLIC ampora_common_cfg Qt6::Widgets AmporaKit AmporaPlatform
  AmporaPlatformStatusItem)
