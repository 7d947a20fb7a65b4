# The preferences window: the switch's artwork for light and dark windows,
# and the toolbar's own icons for desktops whose icon theme lacks them.
list(APPEND AMPORA_RESOURCE_FILES
  switchview-background.svg
  switchview-background-dark.svg
  switchview-container.svg
  switchview-container-dark.svg
  switchview-handle.svg
  switchview-handle-dark.svg
  preferences-general.svg
  preferences-notifications.svg
  preferences-about.svg
)
