# The on/off switch of the preferences window, painted from its images.
add_library(AmporaKitSwitch STATIC
  DDSwitchView.cpp DDSwitchView.h
)
target_include_directories(AmporaKitSwitch PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(AmporaKitSwitch PUBLIC ampora_common_cfg Qt6::Widgets AmporaKit)
