ampora_add_test(PowerSupplyTests NO_GUI
  SOURCES platform/PowerSupplyTests.cpp platform/PowerSupplyFixtures.h
  LIBS AmporaPlatformSession)
