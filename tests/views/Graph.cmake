# The stacked bar graph: its arithmetic without a display, the painted
# widget under the offscreen platform.
ampora_add_test(GraphGeometryTests
  SOURCES views/GraphGeometryTests.cpp
  LIBS AmporaViews)

ampora_add_test(GraphWidgetTests
  SOURCES views/GraphWidgetTests.cpp
  LIBS AmporaViews)
