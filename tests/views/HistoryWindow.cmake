# The power history window, against real stores and the real command line.
ampora_add_test(HistoryWindowTests
  SOURCES views/HistoryWindowTests.cpp
  LIBS AmporaControllers
  ENVIRONMENT TZ=Europe/Berlin LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8)
add_dependencies(HistoryWindowTests ampora-app)
