# The battery model reads the power supply layer and follows sleep and wake.
target_sources(AmporaModel PRIVATE APBatteryDelegate.h APBatteryTickSchedule.cpp APBatteryTickSchedule.h
  APStatusToolTip.cpp APStatusToolTip.h)
target_link_libraries(AmporaModel PUBLIC AmporaPowerSupply AmporaSleepWake)
