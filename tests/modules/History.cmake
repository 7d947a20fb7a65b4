# The history module opening, raising and closing the history window.
ampora_add_test(HistoryModuleTests
  SOURCES modules/HistoryModuleTests.cpp
  LIBS AmporaControllers
  ENVIRONMENT TZ=Europe/Berlin LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8)
