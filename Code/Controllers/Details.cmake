# The details table and the live power graph of the main window.
add_library(AmporaDetailsModules STATIC
  Controllers/APChartModule.cpp Controllers/APChartModule.h Controllers/APChartModule.ui
  Controllers/APDetailsModule.cpp Controllers/APDetailsModule.h Controllers/APDetailsModule.ui
  Controllers/APDetailsTableModel.cpp Controllers/APDetailsTableModel.h
)
# The modules' headers include their generated layouts.
target_include_directories(AmporaDetailsModules PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR}/Controllers
  ${CMAKE_CURRENT_BINARY_DIR}/AmporaDetailsModules_autogen/include)
target_link_libraries(AmporaDetailsModules PUBLIC ampora_common_cfg Qt6::Widgets
  AmporaKitWidgets AmporaGraphViews AmporaDetails)
