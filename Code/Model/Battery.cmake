# The battery model reads the power supply layer and follows sleep and wake.
target_sources(AmporaModel PRIVATE APBatteryDelegate.h)
target_link_libraries(AmporaModel PUBLIC AmporaPowerSupply AmporaSleepWake)
