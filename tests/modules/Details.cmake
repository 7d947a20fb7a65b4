# The details table, the live power graph and the sampler they share (over
# canned readings and a fake power_supply folder), and the tips page.
ampora_add_test(DetailsTests
  SOURCES
    modules/APDetailsRowsTests.cpp
    modules/APPowerUsageSamplesTests.cpp
    modules/APDetailsModulesTests.cpp
    modules/APTipsViewControllerTests.cpp
    modules/PLWorkspaceTests.cpp
    modules/CannedPowerSources.h
  LIBS AmporaMainWindow AmporaTips AmporaPlatformWorkspace)
