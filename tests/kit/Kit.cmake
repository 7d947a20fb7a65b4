ampora_add_test(KitTests NO_WIDGETS
  SOURCES
    kit/MWTimerTests.cpp
    kit/MWPreferencesTests.cpp
    kit/ValueTextTests.cpp
    kit/MWNotificationCenterTests.cpp
    kit/MWSerialQueueTests.cpp
  LIBS AmporaKitCore AmporaModel
  ENVIRONMENT AMPORA_DEFAULTS_COMPILER=$<TARGET_FILE:ampora-defaults-compiler>)
# The compiled-in defaults are checked against the resource file.
target_compile_definitions(KitTests PRIVATE AMPORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(KitTests ampora-defaults-compiler)
