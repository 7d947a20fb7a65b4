# The stacked bar graph. Its arithmetic (bar and label geometry, the nice
# label chooser, one bar's segments) needs no widgets and is tested without
# a display; the painted widget builds on it.
add_library(AmporaGraphGeometry STATIC
  Views/MWChartNiceLabeler.cpp Views/MWChartNiceLabeler.h
  Views/MWStackedBar.cpp Views/MWStackedBar.h
  Views/MWStackedBarGeometry.cpp Views/MWStackedBarGeometry.h
)
target_include_directories(AmporaGraphGeometry PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Views)
target_link_libraries(AmporaGraphGeometry PUBLIC ampora_common_cfg Qt6::Core Qt6::Gui)

add_library(AmporaGraph STATIC
  Views/MWPopover.cpp Views/MWPopover.h
  Views/MWStackedBarGraph.cpp Views/MWStackedBarGraph.h
  Views/MWStackedBarGraphAccessible.cpp Views/MWStackedBarGraphAccessible.h
  Views/MWStackedBarGraphDataSource.cpp Views/MWStackedBarGraphDataSource.h
  Views/MWStackedBarGraphDelegate.h
)
target_include_directories(AmporaGraph PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Views)
target_link_libraries(AmporaGraph PUBLIC ampora_common_cfg Qt6::Widgets AmporaGraphGeometry)
