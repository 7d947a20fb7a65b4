# The platform layer's small doors: the log, the single-instance guard.
ampora_add_test(PlatformTests
  SOURCES platform/SystemLogTests.cpp platform/SingleInstanceTests.cpp platform/ActivationTokenTests.cpp
    platform/PropertyListTests.cpp
  LIBS AmporaPlatformStatusItem Qt6::DBus)
