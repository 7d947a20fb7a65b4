# The main window's page of tips.
add_library(AmporaTips STATIC
  Controllers/APTipsViewController.cpp Controllers/APTipsViewController.h Controllers/APTipsViewController.ui
)
target_include_directories(AmporaTips PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR}/Controllers
  ${CMAKE_CURRENT_BINARY_DIR}/AmporaTips_autogen/include)
target_link_libraries(AmporaTips PUBLIC ampora_common_cfg Qt6::Widgets AmporaKitWidgets)
