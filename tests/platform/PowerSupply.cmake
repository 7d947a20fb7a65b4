ampora_add_test(PowerSupplyTests NO_GUI
  SOURCES platform/PowerSupplyTests.cpp platform/PowerSupplyFixtures.h platform/ChargeLimitTests.cpp
  LIBS AmporaPlatformSession)

# The real /sys/class/power_supply with udev: umockdev shows a described
# battery and adapter there and sends their uevents.
add_test(NAME RealSysfsTests
  COMMAND bash -c "command -v umockdev-wrapper >/dev/null || { echo 'umockdev is missing'; [ \"$AMPORA_REQUIRE_TEST_TOOLS\" = 1 ] && exit 1; exit 77; }; exec umockdev-wrapper /usr/bin/python3 \"$0\"" ${CMAKE_CURRENT_SOURCE_DIR}/platform/RealSysfsTests.py)
set_tests_properties(RealSysfsTests PROPERTIES
  ENVIRONMENT "AMPORA_APP=${AMPORA_BUILD_BINDIR}/ampora"
  SKIP_RETURN_CODE 77
  TIMEOUT 300)

# The charge limit helper, called directly on a battery that umockdev shows
# at the real sysfs path, and the command line reading the limit back.
add_test(NAME ChargeLimitHelperTests
  COMMAND bash -c "command -v umockdev-wrapper >/dev/null || { echo 'umockdev is missing'; [ \"$AMPORA_REQUIRE_TEST_TOOLS\" = 1 ] && exit 1; exit 77; }; exec umockdev-wrapper /usr/bin/python3 \"$0\"" ${CMAKE_CURRENT_SOURCE_DIR}/platform/ChargeLimitHelperTests.py)
set_tests_properties(ChargeLimitHelperTests PROPERTIES
  ENVIRONMENT "AMPORA_APP=${AMPORA_BUILD_BINDIR}/ampora;AMPORA_CHARGE_LIMIT_HELPER_PROGRAM=${AMPORA_BUILD_LIBEXECDIR}/ampora-charge-limit"
  SKIP_RETURN_CODE 77
  TIMEOUT 120)

# The polkit action that lets pkexec start the helper, against polkit's DTD.
add_test(NAME ChargeLimitPolkitAction
  COMMAND bash -c "dtd=/usr/share/polkit-1/policyconfig-1.dtd; command -v xmllint >/dev/null && [ -f $dtd ] || { echo 'xmllint or the polkit DTD is missing'; [ \"$AMPORA_REQUIRE_TEST_TOOLS\" = 1 ] && exit 1; exit 77; }; xmllint --noout --nonet --dtdvalid $dtd \"$0\" && grep -q '<allow_active>yes</allow_active>' \"$0\" && grep -q '<allow_any>auth_admin</allow_any>' \"$0\" && grep -q 'exec.path\">/.*/ampora/ampora-charge-limit<' \"$0\""
    ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_DATADIR}/polkit-1/actions/org.ampora.Ampora.charge-limit.policy)
set_tests_properties(ChargeLimitPolkitAction PROPERTIES SKIP_RETURN_CODE 77)
