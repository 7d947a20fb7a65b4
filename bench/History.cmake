# Power history: pages over a year of snapshots and over a 5-year store.
ampora_add_bench(HistoryBench
  SOURCES HistoryBench.cpp ${CMAKE_SOURCE_DIR}/tests/model/HistoryOracle.cpp
  LIBS AmporaModelCore PkgConfig::SQLITE)
target_include_directories(HistoryBench PRIVATE ${CMAKE_SOURCE_DIR}/tests/model)

# The history window: from the click on the year page to its bars painted.
ampora_add_bench(HistoryWindowBench
  SOURCES HistoryWindowBench.cpp
  LIBS AmporaControllers)

ampora_add_bench(WearBench
  SOURCES WearBench.cpp
  LIBS AmporaModelCore PkgConfig::SQLITE)
