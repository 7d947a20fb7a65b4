# Power history: dates, store, calculator, recorder, and the --history command.
set(AMPORA_HISTORY_TEST_ENV TZ=Europe/Berlin LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8)
ampora_add_test(HistoryDateTests NO_GUI
  SOURCES model/HistoryDateTests.cpp
  LIBS AmporaModelCore
  ENVIRONMENT ${AMPORA_HISTORY_TEST_ENV})

add_executable(HistoryStoreWriter model/HistoryStoreWriter.cpp)
target_link_libraries(HistoryStoreWriter PRIVATE AmporaModelCore)
ampora_add_test(HistoryStoreTests NO_GUI
  SOURCES model/HistoryStoreTests.cpp model/HistoryStoreFixtures.h
  LIBS AmporaModelCore PkgConfig::SQLITE
  ENVIRONMENT ${AMPORA_HISTORY_TEST_ENV} AMPORA_HISTORY_WRITER=$<TARGET_FILE:HistoryStoreWriter>)
add_dependencies(HistoryStoreTests HistoryStoreWriter)

ampora_add_test(HistoryCalculatorTests NO_GUI
  SOURCES model/HistoryCalculatorTests.cpp model/HistoryOracle.cpp model/HistoryOracle.h model/HistoryStoreFixtures.h
  LIBS AmporaModelCore
  ENVIRONMENT ${AMPORA_HISTORY_TEST_ENV})

ampora_add_test(HistoryCommandTests NO_GUI
  SOURCES model/HistoryCommandTests.cpp model/HistoryStoreFixtures.h
  LIBS AmporaModelCore PkgConfig::SQLITE
  ENVIRONMENT ${AMPORA_HISTORY_TEST_ENV})
add_dependencies(HistoryCommandTests ampora-app)

ampora_add_test(HistoryRecorderTests NO_GUI
  SOURCES model/HistoryRecorderTests.cpp model/HistoryStoreFixtures.h
          platform/SleepWakeFakeLogind.cpp platform/SleepWakeFakeLogind.h
  LIBS AmporaModel AmporaPlatformSession Qt6::DBus
  ENVIRONMENT ${AMPORA_HISTORY_TEST_ENV})

ampora_add_test(WearTests NO_GUI
  SOURCES model/WearTests.cpp model/HistoryStoreFixtures.h
  LIBS AmporaModelCore
  ENVIRONMENT ${AMPORA_HISTORY_TEST_ENV})

ampora_add_test(ChargeHistoryTests NO_GUI
  SOURCES model/ChargeHistoryTests.cpp model/HistoryStoreFixtures.h
  LIBS AmporaModelCore
  ENVIRONMENT ${AMPORA_HISTORY_TEST_ENV})
