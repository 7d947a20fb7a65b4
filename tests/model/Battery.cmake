ampora_add_test(BatteryTests
  SOURCES model/APBatteryTests.cpp
  LIBS AmporaModel)
