# The history on the command line over a year of snapshots: the update of a
# first-version store, and the year page against a bare `sqlite3` scan. A
# plain driver that starts processes, so not a Google Benchmark.
add_executable(HistoryCommandBench HistoryCommandBench.cpp ProcessTiming.h ${CMAKE_SOURCE_DIR}/tests/model/HistorySchemaVersion1.h)
target_include_directories(HistoryCommandBench PRIVATE ${CMAKE_SOURCE_DIR}/tests/model)
target_link_libraries(HistoryCommandBench PRIVATE ampora_common_cfg Qt6::Core AmporaModelCore PkgConfig::SQLITE)
target_compile_definitions(HistoryCommandBench PRIVATE AMPORA_COMMAND="$<TARGET_FILE:ampora>")
add_dependencies(HistoryCommandBench ampora)

# The history store's size over a year and its disk writes a minute. A
# plain driver.
add_executable(StoreFootprintBench StoreFootprintBench.cpp)
target_link_libraries(StoreFootprintBench PRIVATE ampora_common_cfg Qt6::Core AmporaModelCore PkgConfig::SQLITE)
