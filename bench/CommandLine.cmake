# `Ampora --status --json` against an empty Qt Core program. A plain driver
# that starts processes, so not a Google Benchmark.
add_executable(EmptyQtCoreProgram EmptyQtCoreProgram.cpp)
target_link_libraries(EmptyQtCoreProgram PRIVATE Qt6::Core)
add_executable(CommandLineBench CommandLineBench.cpp ProcessTiming.h)
target_link_libraries(CommandLineBench PRIVATE ampora_common_cfg Qt6::Core)
target_compile_definitions(CommandLineBench PRIVATE
  AMPORA_COMMAND="$<TARGET_FILE:ampora>"
  EMPTY_QT_CORE_PROGRAM="$<TARGET_FILE:EmptyQtCoreProgram>"
  AMPORA_APP="$<TARGET_FILE:ampora-app>")
add_dependencies(CommandLineBench ampora-app ampora EmptyQtCoreProgram)
