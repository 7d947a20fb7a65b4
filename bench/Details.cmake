# The live details: one tick of the power graph (own drawing against Qt
# Charts, at the module's size), one details refresh, one rows build.
find_package(Qt6 REQUIRED COMPONENTS Charts)
ampora_add_bench(DetailsBench SOURCES DetailsBench.cpp LIBS AmporaControllers Qt6::Charts)
target_include_directories(DetailsBench PRIVATE ${CMAKE_SOURCE_DIR}/tests/modules)
# The fake power_supply folder of the tests.
target_sources(DetailsBench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/FakePowerSupply.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
target_include_directories(DetailsBench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
