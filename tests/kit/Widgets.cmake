# View and controller bases, under the offscreen platform.
ampora_add_test(KitWidgetsTests
  SOURCES
    kit/MWControllerBasesTests.cpp
    kit/MWWidgetHelpersTests.cpp
    kit/MWHelpPopupTests.cpp
    kit/MWTestPage.ui
    kit/MWTestWindow.ui
  LIBS AmporaKit)
target_include_directories(KitWidgetsTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
