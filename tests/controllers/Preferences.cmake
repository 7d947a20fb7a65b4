# The preferences window and its panes over real settings files, the real
# autostart folder and sound folders of a private home, under the offscreen
# platform.
ampora_add_test(PreferencesTests
  SOURCES
    controllers/PreferencesWindowTests.cpp
    controllers/GeneralPaneTests.cpp
    controllers/NotificationsPaneTests.cpp
  LIBS AmporaControllers)
