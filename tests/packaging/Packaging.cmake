# The installed tree and the Debian package.
add_test(NAME InstallTests
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/InstallTests.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
set_tests_properties(InstallTests PROPERTIES TIMEOUT 120)
add_test(NAME PackageInstallTests
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/PackageInstallTests.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(PackageInstallTests PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL TRUE)
add_test(NAME MetricsUnitTests
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/MetricsUnitTests.sh ${CMAKE_BINARY_DIR})
set_tests_properties(MetricsUnitTests PROPERTIES TIMEOUT 120)
