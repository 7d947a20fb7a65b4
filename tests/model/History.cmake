# Power history: dates, store, calculator, recorder, and the --history command.
set(AMPORA_HISTORY_TEST_ENV TZ=Europe/Berlin LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8)
ampora_add_test(HistoryDateTests
  SOURCES model/HistoryDateTests.cpp
  LIBS AmporaHistory
  ENVIRONMENT ${AMPORA_HISTORY_TEST_ENV})
