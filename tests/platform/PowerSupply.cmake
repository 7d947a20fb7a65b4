ampora_add_test(PowerSupplyTests
  SOURCES platform/PowerSupplyTests.cpp platform/PowerSupplyFixtures.h
  LIBS AmporaPowerSupply)
