# The main window's views and modules, under the offscreen platform.
ampora_add_test(MainWindowViewsTests
  SOURCES mainwindow/MainWindowViewsTests.cpp
  LIBS AmporaMainWindowViews)
ampora_add_test(ModuleListTests
  SOURCES mainwindow/ModuleListTests.cpp
  LIBS AmporaMainWindow)
