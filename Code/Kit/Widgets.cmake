# View and controller bases, and the small widgets built on them. Needs a
# display (or the offscreen platform), so it stays apart from AmporaKit.
add_library(AmporaKitWidgets STATIC
  APModule.cpp APModule.h
  APSectionHeaderView.cpp APSectionHeaderView.h
  MWAppearancePalette.cpp MWAppearancePalette.h
  MWHelpPopup.cpp MWHelpPopup.h
  MWLayout.h
  MWNoScrollView.cpp MWNoScrollView.h
  MWNShadowTextFieldCell.cpp MWNShadowTextFieldCell.h
  MWPopupPlacement.cpp MWPopupPlacement.h
  MWShadow.h
  MWView.cpp MWView.h
  MWViewController.cpp MWViewController.h
  MWWidgetHelpers.cpp MWWidgetHelpers.h
  MWWindowController.cpp MWWindowController.h
)
target_include_directories(AmporaKitWidgets PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(AmporaKitWidgets PUBLIC ampora_common_cfg Qt6::Widgets AmporaKit)
