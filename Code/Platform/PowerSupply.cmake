# Power supply reading: the kernel's power_supply class turned into the
# descriptions and battery properties the model reads, the time-remaining
# estimate and the change reports.
add_library(AmporaPowerSupply STATIC
  PLBatteryFigures.h
  PLPowerSourceMapper.cpp PLPowerSourceMapper.h
  PLPowerSources.h
  PLPowerSupplyDevice.h
  PLPowerSupplyMonitor.cpp PLPowerSupplyMonitor.h
  PLPowerSupplyScanner.cpp PLPowerSupplyScanner.h
  PLPowerSupplyUnits.cpp PLPowerSupplyUnits.h
  PLSupplyFolderWatcher.cpp PLSupplyFolderWatcher.h
  PLSysfsAttributeReader.cpp PLSysfsAttributeReader.h
  PLSysfsPowerSources.cpp PLSysfsPowerSources.h
  PLTimeRemainingEstimator.cpp PLTimeRemainingEstimator.h
)
target_include_directories(AmporaPowerSupply PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(AmporaPowerSupply
  PUBLIC ampora_common_cfg Qt6::Core AmporaPlatform AmporaSleepWake
  PRIVATE PkgConfig::UDEV)
