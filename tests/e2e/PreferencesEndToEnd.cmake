# The real program's preferences window reached from the panel menu on a
# real tray (trayer): the panel text, the autostart entry and a notification
# level saved and kept over a restart. One ctest entry per case, so that they
# run side by side.
add_executable(PreferencesEndToEndTests e2e/PreferencesEndToEndTests.cpp e2e/DesktopSession.cpp
  e2e/DesktopSession.h e2e/PanelSession.cpp e2e/PanelSession.h)
target_link_libraries(PreferencesEndToEndTests PRIVATE AmporaTestSupport AmporaModelCore Qt6::DBus)
target_compile_definitions(PreferencesEndToEndTests PRIVATE AMPORA_TESTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
target_include_directories(PreferencesEndToEndTests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
add_dependencies(PreferencesEndToEndTests ampora-app AmporaResources)
foreach(case
    TheGeneralPaneSwitchesLoginStartAndThePanelText
    TheLowBatteryLevelIsSavedAndKeptAfterARestart
    TheChargeLimitChosenInTheGeneralPaneReachesTheHelper
    TheKeyboardAloneWorksPreferencesAndHistory
    TheKeyboardAloneGoesFromTheMainWindowToTheLowBatteryLevel)
  add_test(NAME PreferencesEndToEndTests.${case}
    COMMAND PreferencesEndToEndTests --gtest_filter=PreferencesEndToEnd.${case})
  set_tests_properties(PreferencesEndToEndTests.${case} PROPERTIES
    ENVIRONMENT "AMPORA_RESOURCES_DIR=${AMPORA_RESOURCES_DIR};QT_QPA_PLATFORM=offscreen;AMPORA_APP=${AMPORA_BUILD_BINDIR}/ampora"
    TIMEOUT 300
    LABELS e2e)
endforeach()
