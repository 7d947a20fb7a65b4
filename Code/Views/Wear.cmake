# The battery wear graph.
add_library(AmporaWearViews STATIC
  Views/APWearGraphGeometry.cpp Views/APWearGraphGeometry.h
  Views/APWearGraphView.cpp Views/APWearGraphView.h
)
target_include_directories(AmporaWearViews PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Views)
target_link_libraries(AmporaWearViews PUBLIC ampora_common_cfg Qt6::Widgets AmporaHistory)
