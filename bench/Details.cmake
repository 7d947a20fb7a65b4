# The live details: one tick of the power graph (own drawing against Qt
# Charts, at the module's size), one details refresh, one rows build.
find_package(Qt6 REQUIRED COMPONENTS Charts)
ampora_add_bench(DetailsBench SOURCES DetailsBench.cpp LIBS AmporaMainWindow Qt6::Charts)
target_include_directories(DetailsBench PRIVATE ${CMAKE_SOURCE_DIR}/tests/modules)
