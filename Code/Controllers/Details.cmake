# The details table and the live power graph: two more modules of the main
# window's module list, built into its library.
target_sources(AmporaMainWindow PRIVATE
  Controllers/APChartModule.cpp Controllers/APChartModule.h Controllers/APChartModule.ui
  Controllers/APDetailsModule.cpp Controllers/APDetailsModule.h Controllers/APDetailsModule.ui
)
target_include_directories(AmporaMainWindow PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Controllers)
target_link_libraries(AmporaMainWindow PUBLIC AmporaGraphViews AmporaDetails)
