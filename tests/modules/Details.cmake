# The details table, the live power graph and the sampler they share (over
# canned readings and a fake power_supply folder), and the tips page.
ampora_add_test(DetailsTests
  SOURCES
    modules/APDetailsRowsTests.cpp
    modules/APPowerUsageSamplesTests.cpp
    modules/APDetailsModulesTests.cpp
    modules/APTipsViewControllerTests.cpp
    modules/ClickWordingTests.cpp
    modules/PLWorkspaceTests.cpp
    modules/CannedPowerSources.h
  LIBS AmporaControllers AmporaPlatformSession)

# The two modules in a real X session on a live fake battery; keeps the
# screenshots for docs/ when AMPORA_SCREENSHOTS_DIR is set.
ampora_add_test(DetailsEndToEndTests
  SOURCES modules/DetailsEndToEndTests.cpp e2e/DesktopSession.cpp e2e/DesktopSession.h
  LIBS AmporaControllers Qt6::DBus
  LABELS e2e)
target_include_directories(DetailsEndToEndTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
target_compile_definitions(DetailsEndToEndTests PRIVATE AMPORA_TESTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}")

# Battery care in a real X session: the Health module's row, the limit on
# the charge bar and the General pane's section with a stand-in helper;
# keeps the screenshots for docs/ when AMPORA_SCREENSHOTS_DIR is set.
ampora_add_test(BatteryCareDesktopTests
  SOURCES modules/BatteryCareDesktopTests.cpp e2e/DesktopSession.cpp e2e/DesktopSession.h
  LIBS AmporaControllers Qt6::DBus
  LABELS e2e)
target_include_directories(BatteryCareDesktopTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e
  ${CMAKE_CURRENT_SOURCE_DIR}/kit)
target_compile_definitions(BatteryCareDesktopTests PRIVATE AMPORA_TESTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
