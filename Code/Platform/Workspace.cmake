# Opening web pages and files. The project's addresses are fixed at build
# time; only https addresses are accepted, and an empty one hides the
# command that would open it.
set(AMPORA_SUPPORT_URL "" CACHE STRING "https address of the support page (empty: no support command)")
set(AMPORA_WEBSITE_URL "" CACHE STRING "https address of the project's web site (empty: no rating command)")
foreach(address IN ITEMS "${AMPORA_SUPPORT_URL}" "${AMPORA_WEBSITE_URL}")
  if(address AND NOT address MATCHES "^https://[^/]+")
    message(FATAL_ERROR "Not an https address: ${address}")
  endif()
endforeach()
add_library(AmporaPlatformWorkspace STATIC PLWorkspace.cpp PLWorkspace.h)
target_include_directories(AmporaPlatformWorkspace PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(AmporaPlatformWorkspace PRIVATE
  AMPORA_SUPPORT_URL="${AMPORA_SUPPORT_URL}" AMPORA_WEBSITE_URL="${AMPORA_WEBSITE_URL}")
target_link_libraries(AmporaPlatformWorkspace PUBLIC ampora_common_cfg Qt6::Gui AmporaPlatform)
