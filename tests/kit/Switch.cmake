# The on/off switch: its geometry, its reports, keyboard and assistive
# technology, under the offscreen platform.
ampora_add_test(SwitchTests
  SOURCES kit/DDSwitchViewTests.cpp
  LIBS AmporaKit)
