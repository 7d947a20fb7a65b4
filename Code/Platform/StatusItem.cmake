# Status item presentation: a StatusNotifierItem with its dbusmenu where a
# StatusNotifierWatcher runs, an XEmbed tray icon otherwise; the desktop's
# dark appearance; one instance per session.
add_library(AmporaPlatformStatusItem STATIC
  PLAppearance.cpp PLAppearance.h
  PLDBusMenuAdaptor.cpp PLDBusMenuAdaptor.h
  PLDBusMenuExporter.cpp PLDBusMenuExporter.h
  PLDBusTypes.cpp PLDBusTypes.h
  PLPanelThemes.cpp PLPanelThemes.h
  PLPortalSettings.cpp PLPortalSettings.h
  PLSingleInstance.cpp PLSingleInstance.h
  PLSingleInstanceAdaptor.cpp PLSingleInstanceAdaptor.h
  PLStatusHostLabels.cpp PLStatusHostLabels.h
  PLStatusItemHost.cpp PLStatusItemHost.h
  PLStatusItemPresenter.cpp PLStatusItemPresenter.h
  PLStatusNotifierItem.cpp PLStatusNotifierItem.h
  PLStatusNotifierItemAdaptor.cpp PLStatusNotifierItemAdaptor.h
  PLStatusNotifierWatcherInterface.h
  PLTrayIconItem.cpp PLTrayIconItem.h
)
target_include_directories(AmporaPlatformStatusItem PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(AmporaPlatformStatusItem
  PUBLIC ampora_common_cfg Qt6::DBus Qt6::Gui Qt6::Widgets AmporaPlatform
  PRIVATE AmporaPlatformWindowSystem)
