ampora_add_test(KitTests NO_WIDGETS
  SOURCES
    kit/MWTimerTests.cpp
    kit/MWPreferencesTests.cpp
    kit/ValueTextTests.cpp
    kit/MWNotificationCenterTests.cpp
    kit/MWSerialQueueTests.cpp
  LIBS AmporaKitCore AmporaModel)
