# Power supply reading: the kernel's power_supply class turned into the
# descriptions and battery properties the model reads, and the
# time-remaining estimate. Plain file reading: the command line links it.
add_library(AmporaPowerSupplyReading STATIC
  PLBatteryFigures.h
  PLConversionVoltages.cpp PLConversionVoltages.h
  PLPowerSourceMapper.cpp PLPowerSourceMapper.h
  PLPowerSources.h
  PLPowerSourcesOnce.cpp PLPowerSourcesOnce.h
  PLPowerSupplyDevice.h
  PLPowerSupplyScanner.cpp PLPowerSupplyScanner.h
  PLPowerSupplyUnits.cpp PLPowerSupplyUnits.h
  PLSupplyFolderWatcher.cpp PLSupplyFolderWatcher.h
  PLSysfsAttributeReader.cpp PLSysfsAttributeReader.h
  PLTimeRemainingEstimator.cpp PLTimeRemainingEstimator.h
)
target_include_directories(AmporaPowerSupplyReading PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(AmporaPowerSupplyReading PUBLIC ampora_common_cfg Qt6::Core AmporaPlatform)

# The change reports (udev, periodic re-reads, sleep and wake) on top.
add_library(AmporaPowerSupply STATIC
  PLPowerSupplyMonitor.cpp PLPowerSupplyMonitor.h
  PLSysfsPowerSources.cpp PLSysfsPowerSources.h
)
target_include_directories(AmporaPowerSupply PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(AmporaPowerSupply
  PUBLIC ampora_common_cfg Qt6::Core AmporaPlatform AmporaSleepWake AmporaPowerSupplyReading
  PRIVATE PkgConfig::UDEV)
