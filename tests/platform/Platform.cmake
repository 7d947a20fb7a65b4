# The platform layer's small doors: the log, the single-instance guard,
# the time zone watcher (with a timedated stand-in on a private bus).
ampora_add_test(PlatformTests
  SOURCES platform/SystemLogTests.cpp platform/SingleInstanceTests.cpp platform/ActivationTokenTests.cpp
    platform/PropertyListTests.cpp platform/TimeZoneWatcherTests.cpp platform/PanelPlacementTests.cpp
    platform/BundleResourceTests.cpp
  LIBS AmporaPlatform AmporaPlatformSession Qt6::DBus)
target_compile_definitions(PlatformTests PRIVATE AMPORA_TESTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
