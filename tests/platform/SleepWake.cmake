# Sleep and wake: the logind watcher against a fake logind on a private bus.
ampora_add_test(SleepWakeTests NO_GUI
  SOURCES platform/SleepWakeTests.cpp platform/SleepWakeFakeLogind.cpp platform/SleepWakeFakeLogind.h
  LIBS AmporaPlatformSession Qt6::DBus)
