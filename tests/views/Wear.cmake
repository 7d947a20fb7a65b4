# The battery wear graph: its geometry and the widget, offscreen.
ampora_add_test(WearGraphTests
  SOURCES views/WearGraphTests.cpp
  LIBS AmporaWearViews
  ENVIRONMENT TZ=Europe/Berlin LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8)
