ampora_add_test(LoginHelperTests NO_GUI
  SOURCES helper/LoginHelperTests.cpp
  LIBS AmporaHelperCore
  ENVIRONMENT "AMPORA_HELPER=${AMPORA_BUNDLE_DIR}/Library/LoginItems/AmporaHelper")
add_dependencies(LoginHelperTests AmporaHelper)
