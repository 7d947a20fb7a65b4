# The real Ampora program in a private session: a private bus with a
# stand-in StatusNotifierWatcher, or Xvfb with a real XEmbed tray (trayer),
# and a fake battery.
ampora_add_test(AmporaEndToEndTests
  SOURCES e2e/AmporaEndToEndTests.cpp e2e/DesktopSession.cpp e2e/DesktopSession.h
  LIBS Qt6::DBus
  LABELS e2e)
add_dependencies(AmporaEndToEndTests ampora-app)
target_compile_definitions(AmporaEndToEndTests PRIVATE AMPORA_TESTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
target_include_directories(AmporaEndToEndTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)

# Ending the real program the way a session does.
ampora_add_test(AmporaQuitTests
  SOURCES e2e/AmporaQuitTests.cpp
  LIBS AmporaModelCore Qt6::DBus
  LABELS e2e)
add_dependencies(AmporaQuitTests ampora-app)

# A battery that the kernel shows only after the start is recorded.
ampora_add_test(AmporaLateBatteryTests
  SOURCES e2e/AmporaLateBatteryTests.cpp
  LIBS AmporaModelCore
  LABELS e2e)
add_dependencies(AmporaLateBatteryTests ampora-app)

# The real program on the panels Debian ships (trayer, xfce4-panel and
# lxqt-panel, light and dark) and on notification daemons that work or
# fail. One ctest entry per case, so that they run side by side.
add_executable(PanelHostTests e2e/PanelHostTests.cpp e2e/DesktopSession.cpp e2e/DesktopSession.h
  e2e/PanelSession.cpp e2e/PanelSession.h
  kit/NotificationDaemon.cpp kit/NotificationDaemon.h)
target_link_libraries(PanelHostTests PRIVATE AmporaTestSupport Qt6::DBus)
target_compile_definitions(PanelHostTests PRIVATE AMPORA_TESTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
target_include_directories(PanelHostTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e ${CMAKE_CURRENT_SOURCE_DIR}/kit)
add_dependencies(PanelHostTests ampora-app AmporaResources)
foreach(case
    Hosts/PanelHostTest.BadgeReadsAtEveryChargeOnThePanel/trayerlight
    Hosts/PanelHostTest.BadgeReadsAtEveryChargeOnThePanel/trayerdark
    Hosts/PanelHostTest.BadgeReadsAtEveryChargeOnThePanel/xfcelight
    Hosts/PanelHostTest.BadgeReadsAtEveryChargeOnThePanel/xfcedark
    Hosts/PanelHostTest.BadgeReadsAtEveryChargeOnThePanel/lxqtlight
    Hosts/PanelHostTest.BadgeReadsAtEveryChargeOnThePanel/lxqtdark
    LowBatteryWarning.StaysOnTheDesktopWithItsIconUntilDismissed
    Services/FailingServiceTest.LowBatteryWarningShownInOurOwnWindow/ExitsOnStart
    Services/FailingServiceTest.LowBatteryWarningShownInOurOwnWindow/ErrorsOnNotify)
  string(REGEX REPLACE "^.*[./]" "" short "${case}")
  add_test(NAME PanelHostTests.${short} COMMAND PanelHostTests --gtest_filter=${case})
  set_tests_properties(PanelHostTests.${short} PROPERTIES
    ENVIRONMENT "AMPORA_RESOURCES_DIR=${AMPORA_RESOURCES_DIR};QT_QPA_PLATFORM=offscreen;AMPORA_APP=${AMPORA_BUILD_BINDIR}/ampora"
    TIMEOUT 300
    LABELS e2e)
endforeach()

# The main window of the real program on trayer (XEmbed) and xfce4-panel
# (StatusNotifierItem), with the panel at the top and at the bottom of the
# screen. One ctest entry per case, so that they run side by side.
add_executable(MainWindowEndToEndTests e2e/MainWindowEndToEndTests.cpp e2e/DesktopSession.cpp
  e2e/DesktopSession.h e2e/PanelSession.cpp e2e/PanelSession.h)
target_link_libraries(MainWindowEndToEndTests PRIVATE AmporaTestSupport Qt6::DBus)
target_compile_definitions(MainWindowEndToEndTests PRIVATE AMPORA_TESTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
target_include_directories(MainWindowEndToEndTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
add_dependencies(MainWindowEndToEndTests ampora-app AmporaResources)
foreach(case
    Panels/MainWindowEndToEnd.TheIconOpensAndClosesTheWindowDockedAtIt/trayertop
    Panels/MainWindowEndToEnd.TheIconOpensAndClosesTheWindowDockedAtIt/trayerbottom
    Panels/MainWindowEndToEnd.TheIconOpensAndClosesTheWindowDockedAtIt/xfcetop
    Panels/MainWindowEndToEnd.TheIconOpensAndClosesTheWindowDockedAtIt/xfcebottom
    Panels/MainWindowMenuEndToEnd.ThePanelMenuUndocksTheWindowAndItsPlaceOutlivesARestart/trayer
    Panels/MainWindowMenuEndToEnd.ThePanelMenuUndocksTheWindowAndItsPlaceOutlivesARestart/xfce
    Panels/MainWindowLaunchEndToEnd.OpensAtTheIconAndFillsWhenABatteryComes/trayer
    Panels/MainWindowLaunchEndToEnd.FollowsTheIconWhenTheTrayMoves/trayer
    Panels/MainWindowFocusEndToEnd.AnotherWindowHidesItUnlessItIsKeptAbove/trayer)
  string(REGEX REPLACE "^.*[.]" "" short "${case}")
  string(REPLACE "/" "." short "${short}")
  add_test(NAME MainWindowEndToEndTests.${short} COMMAND MainWindowEndToEndTests --gtest_filter=${case})
  set_tests_properties(MainWindowEndToEndTests.${short} PROPERTIES
    ENVIRONMENT "AMPORA_RESOURCES_DIR=${AMPORA_RESOURCES_DIR};QT_QPA_PLATFORM=offscreen;AMPORA_APP=${AMPORA_BUILD_BINDIR}/ampora"
    TIMEOUT 300
    LABELS e2e)
endforeach()

# The real program's transient and floating windows: help boxes that give
# the pointer and the keyboard back, a floating window that survives a
# drag, a window that fits a small screen. One ctest entry per case.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
add_executable(TransientWindowsEndToEndTests e2e/TransientWindowsEndToEndTests.cpp
  e2e/DesktopSession.cpp e2e/DesktopSession.h e2e/PanelSession.cpp e2e/PanelSession.h
  e2e/AtspiBus.cpp e2e/AtspiBus.h e2e/XGrabProbe.cpp e2e/XGrabProbe.h)
target_link_libraries(TransientWindowsEndToEndTests PRIVATE AmporaTestSupport Qt6::DBus PkgConfig::XCB)
target_compile_definitions(TransientWindowsEndToEndTests PRIVATE AMPORA_TESTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
target_include_directories(TransientWindowsEndToEndTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
add_dependencies(TransientWindowsEndToEndTests ampora-app AmporaResources)
foreach(case
    HelpBoxesGiveThePointerAndKeyboardBackHoweverTheyClose
    AFloatingWindowDraggedByItsToolbarStaysWhereItWasDropped
    OnASmallScreenTheWindowFitsAndItsHistoryButtonWorks
    AtLaunchOnAnSniHostTheWindowWaitsAtThePanelsTrayEnd
    Screens/TransientWindowsOnScreens.TheDockedWindowFitsAndPointsAtTheIcon/720light
    Screens/TransientWindowsOnScreens.TheDockedWindowFitsAndPointsAtTheIcon/720dark
    Screens/TransientWindowsOnScreens.TheDockedWindowFitsAndPointsAtTheIcon/150light
    Screens/TransientWindowsOnScreens.TheDockedWindowFitsAndPointsAtTheIcon/150dark)
  string(REGEX REPLACE "^.*[.]" "" short "${case}")
  string(REPLACE "/" "." short "${short}")
  if(NOT case MATCHES "/")
    set(case "TransientWindowsEndToEnd.${case}")
  endif()
  add_test(NAME TransientWindowsEndToEndTests.${short}
    COMMAND TransientWindowsEndToEndTests --gtest_filter=${case})
  set_tests_properties(TransientWindowsEndToEndTests.${short} PROPERTIES
    ENVIRONMENT "AMPORA_RESOURCES_DIR=${AMPORA_RESOURCES_DIR};QT_QPA_PLATFORM=offscreen;AMPORA_APP=${AMPORA_BUILD_BINDIR}/ampora"
    TIMEOUT 300
    LABELS e2e)
endforeach()

# A Wayland session whose X server refuses Ampora: native Wayland instead,
# with the desktop file's app id (headless sway).
add_test(NAME WaylandFallbackTests
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/WaylandFallbackTests.sh ${AMPORA_BUILD_BINDIR}/ampora ${CMAKE_SOURCE_DIR})
set_tests_properties(WaylandFallbackTests PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS "e2e;hosts")

# The real program on the big desktops, each started headless from its own
# packages: sway with waybar's tray, GNOME Shell with the AppIndicator
# extension, KDE Plasma. A host whose programs are missing is skipped (a
# failure with AMPORA_REQUIRE_TEST_TOOLS=1).
foreach(host SwayWaybar GnomeShell Plasma)
  add_test(NAME HostsEndToEnd.${host}
    COMMAND /usr/bin/python3 -B ${CMAKE_CURRENT_SOURCE_DIR}/e2e/hosts/${host}Tests.py ${AMPORA_BUILD_BINDIR}/ampora)
  set_tests_properties(HostsEndToEnd.${host} PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS "e2e;hosts"
    ENVIRONMENT "AMPORA_RESOURCES_DIR=${AMPORA_RESOURCES_DIR}")
endforeach()
