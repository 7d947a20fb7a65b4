ampora_add_test(PowerSupplyTests NO_GUI
  SOURCES platform/PowerSupplyTests.cpp platform/PowerSupplyFixtures.h
  LIBS AmporaPlatformSession)

# The real /sys/class/power_supply with udev: umockdev shows a described
# battery and adapter there and sends their uevents.
add_test(NAME RealSysfsTests
  COMMAND bash -c "command -v umockdev-wrapper >/dev/null || { echo 'umockdev is missing'; [ \"$AMPORA_REQUIRE_TEST_TOOLS\" = 1 ] && exit 1; exit 77; }; exec umockdev-wrapper /usr/bin/python3 \"$0\"" ${CMAKE_CURRENT_SOURCE_DIR}/platform/RealSysfsTests.py)
set_tests_properties(RealSysfsTests PROPERTIES
  ENVIRONMENT "AMPORA_APP=${AMPORA_BUILD_BINDIR}/ampora"
  SKIP_RETURN_CODE 77
  TIMEOUT 300)
