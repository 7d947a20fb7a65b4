# The status item's geometry, drawing and clicks, under the offscreen platform.
ampora_add_test(StatusItemTests
  SOURCES views/STStatusItemTests.cpp
  LIBS AmporaViews)
