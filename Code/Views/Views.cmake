# Custom views: the status item.
add_library(AmporaViews STATIC
  Views/MWControlStyle.cpp Views/MWControlStyle.h
  Views/STBatteryGlyph.cpp Views/STBatteryGlyph.h
  Views/STContrast.cpp Views/STContrast.h
  Views/STImage.cpp Views/STImage.h
  Views/STStatusItem.cpp Views/STStatusItem.h
  Views/STStatusItemDelegate.h
)
target_include_directories(AmporaViews PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Views)
target_link_libraries(AmporaViews PUBLIC ampora_common_cfg Qt6::Widgets AmporaKit AmporaPlatform
  AmporaPlatformStatusItem)

# The live power graph's line plot.
add_library(AmporaGraphViews STATIC
  Views/MWLineGraphDataSource.h
  Views/MWLineGraphView.cpp Views/MWLineGraphView.h
)
target_include_directories(AmporaGraphViews PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Views)
target_link_libraries(AmporaGraphViews PUBLIC ampora_common_cfg Qt6::Widgets)
