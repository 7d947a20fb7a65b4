# Power supply reading: add_library(AmporaPowerSupply ...)
