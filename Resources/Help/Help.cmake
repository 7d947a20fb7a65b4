# The user guide that Help opens.
list(APPEND AMPORA_RESOURCE_FILES Help/UserGuide.html)
