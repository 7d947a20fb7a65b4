# The power history window, against real stores and the real command line.
ampora_add_test(HistoryWindowTests
  SOURCES views/HistoryWindowTests.cpp
  LIBS AmporaControllers PkgConfig::SQLITE
  ENVIRONMENT TZ=Europe/Berlin LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8)
# The older stores it updates are made from the first schema's fixture.
target_include_directories(HistoryWindowTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/model)
add_dependencies(HistoryWindowTests ampora-app)
