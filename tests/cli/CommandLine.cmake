# The command line as people type it: runs the built `ampora`.
ampora_add_test(CommandLineTests NO_GUI
  SOURCES cli/CommandLineTests.cpp cli/MetricsCommandTests.cpp cli/OptionTableTests.cpp
    cli/StatusBarOutputTests.cpp cli/WearCommandTests.cpp model/HistoryStoreFixtures.h
  LIBS AmporaCommandLine AmporaModelCore
  ENVIRONMENT TZ=Europe/Berlin LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8)
target_include_directories(CommandLineTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/model)
add_dependencies(CommandLineTests ampora-app)
# The option table's check reads the manual page and the completion.
target_compile_definitions(CommandLineTests PRIVATE AMPORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# What status bars start every few seconds loads Qt Core and nothing more.
add_test(NAME StatusCommandLoadsOnlyQtCore
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/CheckLoadsOnlyQtCore.sh
    $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:ampora>)
