ampora_add_test(LoginHelperTests NO_GUI
  SOURCES helper/LoginHelperTests.cpp
  LIBS AmporaHelperCore
  ENVIRONMENT "AMPORA_HELPER=${AMPORA_BUILD_LIBEXECDIR}/ampora-helper")
add_dependencies(LoginHelperTests ampora-helper)
