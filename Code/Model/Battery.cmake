# The battery model reads the power supply layer; the app's follows its
# change reports and sleep and wake.
target_sources(AmporaBattery PRIVATE APBatteryDelegate.h APBatteryTickSchedule.cpp APBatteryTickSchedule.h
  APStatusToolTip.cpp APStatusToolTip.h)
target_link_libraries(AmporaModel PUBLIC AmporaPowerSupply AmporaSleepWake)
