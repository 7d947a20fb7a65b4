# Images: the status item's icon, normal and highlighted (white, for dark
# panels and while the window is open).
list(APPEND AMPORA_RESOURCE_FILES
  icon-statusitem.svg
  icon-statusitem-highlight.svg
)
