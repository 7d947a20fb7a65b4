# The main window: its controller, the module list and the battery modules.
add_library(AmporaMainWindow STATIC
  Controllers/MainWindow/APCurrentChargeModule.cpp Controllers/MainWindow/APCurrentChargeModule.h
  Controllers/MainWindow/APCurrentChargeModule.ui
  Controllers/MainWindow/APHealthModule.cpp Controllers/MainWindow/APHealthModule.h
  Controllers/MainWindow/APHealthModule.ui
  Controllers/MainWindow/APMainWindowContext.h
  Controllers/MainWindow/APMainWindowController.cpp Controllers/MainWindow/APMainWindowController.h
  Controllers/MainWindow/APMainWindowController.ui
  Controllers/MainWindow/APModuleContext.h
  Controllers/MainWindow/APModuleListViewController.cpp Controllers/MainWindow/APModuleListViewController.h
  Controllers/MainWindow/APModuleListViewController.ui
  Controllers/MainWindow/APTableModule.cpp Controllers/MainWindow/APTableModule.h
  Controllers/MainWindow/APTimeRemainingModule.cpp Controllers/MainWindow/APTimeRemainingModule.h
  Controllers/MainWindow/APTimeRemainingModule.ui
  Controllers/MainWindow/APValuesTableModel.cpp Controllers/MainWindow/APValuesTableModel.h
  Controllers/MainWindow/STDockableWindowController.cpp Controllers/MainWindow/STDockableWindowController.h
  Controllers/APHistoryModule.cpp Controllers/APHistoryModule.h Controllers/APHistoryModule.ui
)
target_include_directories(AmporaMainWindow PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/Controllers/MainWindow
  ${CMAKE_CURRENT_BINARY_DIR}/AmporaMainWindow_autogen/include)
target_link_libraries(AmporaMainWindow PUBLIC ampora_common_cfg Qt6::Widgets
  AmporaMainWindowViews AmporaViews AmporaKitButtons AmporaKitCore AmporaKitWidgets AmporaKit AmporaModel
  AmporaPlatformWindowSystem AmporaPlatformStatusItem AmporaHistoryWindow AmporaTips)
