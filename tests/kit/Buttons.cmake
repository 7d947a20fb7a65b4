# Buttons, their cells and themes, under the offscreen platform.
ampora_add_test(ButtonsTests
  SOURCES kit/ButtonsTests.cpp
  LIBS AmporaKit)
