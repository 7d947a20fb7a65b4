# The live battery details: the table rows, the one-second sampler and the
# live graph's samples. Needs no display, so the command line can print the
# same rows.
add_library(AmporaDetails STATIC
  APDetailsRows.cpp APDetailsRows.h
  APPowerUsageSampler.cpp APPowerUsageSampler.h
  APPowerUsageSamples.cpp APPowerUsageSamples.h
)
target_include_directories(AmporaDetails PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(AmporaDetails PUBLIC ampora_common_cfg Qt6::Core AmporaModel AmporaHistory ICU::uc ICU::i18n)
