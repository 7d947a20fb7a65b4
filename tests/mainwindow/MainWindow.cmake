# The main window's views and modules, under the offscreen platform.
ampora_add_test(MainWindowViewsTests
  SOURCES mainwindow/MainWindowViewsTests.cpp
  LIBS AmporaViews)
ampora_add_test(ModuleListTests
  SOURCES mainwindow/ModuleListTests.cpp
  LIBS AmporaControllers)

# The docked window's showing, hiding and placing, and the welcome window in
# front of it, under the offscreen platform.
ampora_add_test(DockableWindowTests
  SOURCES mainwindow/DockableWindowTests.cpp
  LIBS AmporaControllers)

# The main window's commands in the launched app, through its settings menu:
# the tips page and the way back, resetting the window's place, the welcome
# window and rating.
ampora_add_test(MainWindowCommandsTests
  SOURCES mainwindow/MainWindowCommandsTests.cpp
  LIBS AmporaControllers)
