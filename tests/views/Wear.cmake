# The battery wear graph: its geometry and the widget, offscreen.
ampora_add_test(WearGraphTests
  SOURCES views/WearGraphTests.cpp
  LIBS AmporaViews
  ENVIRONMENT TZ=Europe/Berlin LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8)

# The "Wear" segment of the power history window.
ampora_add_test(WearPageTests
  SOURCES views/WearPageTests.cpp
  LIBS AmporaControllers Qt6::DBus
  ENVIRONMENT TZ=Europe/Berlin LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8)

# The "Charge" segment of the power history window.
ampora_add_test(ChargePageTests
  SOURCES views/ChargePageTests.cpp
  LIBS AmporaControllers Qt6::DBus
  ENVIRONMENT TZ=Europe/Berlin LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8)
