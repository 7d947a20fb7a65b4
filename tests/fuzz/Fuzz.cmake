# Fuzz targets for what Ampora reads from outside: the power_supply folder,
# the settings file and property-list data. Each is a libFuzzer entry point
# run here by a small driver over its seed corpus and a fixed number of
# mutations (fixed seed, so every run tries the same inputs), built with
# AddressSanitizer and UBSan whatever the rest of the build uses. Only the
# code under test and the driver are built sanitized.

set(AMPORA_FUZZ_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
  -fno-omit-frame-pointer)
set(AMPORA_FUZZ_ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "AMPORA_RESOURCES_DIR=${AMPORA_RESOURCES_DIR}")

# ampora_sanitized_copy(<name> TARGETS <library…> [ONLY <file…>])
# An object library of the given libraries' own sources built with the
# sanitizers, linking what they link. A program that links it gets the
# sanitized code in place of the originals: the linker takes a symbol from
# the program's own objects first and never pulls the library's copy. With
# ONLY, just the named sources are copied (with the meta-object code that
# each includes) and the originals are still linked for the rest.
function(ampora_sanitized_copy name)
  cmake_parse_arguments(ARG "" "" "TARGETS;ONLY" ${ARGN})
  set(sources)
  set(libraries)
  set(includes)
  foreach(target IN LISTS ARG_TARGETS)
    get_target_property(directory ${target} SOURCE_DIR)
    get_target_property(target_sources ${target} SOURCES)
    foreach(source IN LISTS target_sources)
      cmake_path(GET source FILENAME file)
      if(NOT ARG_ONLY OR file IN_LIST ARG_ONLY)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${directory}")
        list(APPEND sources "${source}")
      endif()
    endforeach()
    get_target_property(target_libraries ${target} LINK_LIBRARIES)
    if(target_libraries)
      list(APPEND libraries ${target_libraries})
    endif()
    get_target_property(target_includes ${target} INCLUDE_DIRECTORIES)
    if(target_includes)
      list(APPEND includes ${target_includes})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES libraries)
  if(ARG_ONLY)
    list(APPEND libraries ${ARG_TARGETS})
  else()
    list(REMOVE_ITEM libraries ${ARG_TARGETS})
  endif()
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PUBLIC ${includes})
  target_link_libraries(${name} PUBLIC ${libraries})
  target_compile_options(${name} PRIVATE ${AMPORA_FUZZ_SANITIZE_FLAGS})
  target_link_options(${name} INTERFACE -fsanitize=address,undefined)
endfunction()

ampora_sanitized_copy(AmporaSanitizedPowerSupplyReading TARGETS AmporaPlatformCore
  ONLY PLPowerSourceMapper.cpp PLPowerSourcesOnce.cpp PLPowerSupplyScanner.cpp PLPowerSupplyUnits.cpp
       PLSupplyFolderWatcher.cpp PLSysfsAttributeReader.cpp PLTimeRemainingEstimator.cpp)
ampora_sanitized_copy(AmporaSanitizedPropertyList TARGETS AmporaPlatformCore ONLY PLPropertyList.cpp)
ampora_sanitized_copy(AmporaSanitizedKit TARGETS AmporaKitCore)

add_library(AmporaFuzzDriver OBJECT fuzz/FuzzDriver.cpp fuzz/FuzzCheck.h)
target_link_libraries(AmporaFuzzDriver PRIVATE ampora_common_cfg)
target_compile_options(AmporaFuzzDriver PRIVATE ${AMPORA_FUZZ_SANITIZE_FLAGS})

# ampora_add_fuzz_target(<name> SOURCES <files…> LIBS <targets…> RUNS <count> CORPUS <paths…>)
function(ampora_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "RUNS;DICT" "SOURCES;LIBS;CORPUS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ampora_common_cfg AmporaFuzzDriver ${ARG_LIBS})
  target_compile_options(${name} PRIVATE ${AMPORA_FUZZ_SANITIZE_FLAGS})
  target_link_options(${name} PRIVATE -fsanitize=address,undefined)
  add_test(NAME ${name}
    COMMAND ${name} --runs ${ARG_RUNS} --seed 1 --dict ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DICT} ${ARG_CORPUS}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${AMPORA_FUZZ_ENVIRONMENT}" TIMEOUT 300 LABELS fuzz)
endfunction()

ampora_add_fuzz_target(SysfsFuzz
  SOURCES fuzz/SysfsFuzzTarget.cpp
  LIBS AmporaSanitizedPowerSupplyReading AmporaPlatformCore
  RUNS 2000 DICT fuzz/sysfs.dict
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/sysfs)

ampora_add_fuzz_target(PropertyListFuzz
  SOURCES fuzz/PropertyListFuzzTarget.cpp
  LIBS AmporaSanitizedPropertyList
  RUNS 10000 DICT fuzz/plist.dict
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/plist ${PROJECT_SOURCE_DIR}/Resources/defaults-notifications.plist)

ampora_add_fuzz_target(SettingsFuzz
  SOURCES fuzz/SettingsFuzzTarget.cpp
  LIBS AmporaSanitizedKit AmporaSanitizedPropertyList
  RUNS 1500 DICT fuzz/settings.dict
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/settings)
add_dependencies(SettingsFuzz AmporaResources)

# The battery model over odd power_supply folders once more under the
# sanitizers: the model and power-supply reading built sanitized, the tests
# that read a fake folder (the odd-values table among them) and nothing else.
ampora_sanitized_copy(AmporaSanitizedBattery TARGETS AmporaModel AmporaModelCore AmporaPlatformSession
  ONLY APMenuBarTitle.cpp APBattery.cpp APBatteryTickSchedule.cpp APMenuBarTitleText.cpp APStatusToolTip.cpp
       PLPowerSupplyMonitor.cpp PLSysfsPowerSources.cpp)
ampora_add_test(BatterySanitizedTests NO_WIDGETS
  SOURCES model/APBatteryTests.cpp
  LIBS AmporaSanitizedBattery AmporaSanitizedPowerSupplyReading
  ENVIRONMENT "GTEST_FILTER=APBatteryOnSysfs.*" ${AMPORA_FUZZ_ENVIRONMENT}
  LABELS sanitized)
target_compile_options(BatterySanitizedTests PRIVATE ${AMPORA_FUZZ_SANITIZE_FLAGS})
target_link_options(BatterySanitizedTests PRIVATE -fsanitize=address,undefined)
