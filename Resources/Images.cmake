# Images: the status item's icon, normal and highlighted (white, for dark
# panels and while the window is open).
list(APPEND AMPORA_RESOURCE_FILES
  icon-statusitem.svg
  icon-statusitem-highlight.svg
)
# The main window's toolbar glyphs, each with the variant shown under the
# pointer ("-hover").
list(APPEND AMPORA_RESOURCE_FILES
  icon-anchored.svg icon-anchored-hover.svg
  icon-anchored-selected.svg icon-anchored-selected-hover.svg
  icon-dock.svg icon-dock-hover.svg
  icon-undock.svg icon-undock-hover.svg
  icon-settings.svg icon-settings-hover.svg
  icon-back.svg icon-back-hover.svg
)
