# What an installed Ampora brings besides its bundle: the command on the
# PATH, the desktop entry, icons in the hicolor theme, the AppStream
# metainfo and the bash completion.
find_package(Qt6 REQUIRED COMPONENTS Svg)

set(AMPORA_INSTALL_BUNDLE_PARENT "lib/ampora" CACHE STRING
  "Folder (relative to the prefix) that holds Ampora.app")
set(AMPORA_SCREENSHOT_BASE_URL "https://ampora.org/screenshots" CACHE STRING
  "https address under which docs/*.png are published, for the AppStream metainfo")
set(AMPORA_RELEASE_DATE "2026-12-17" CACHE STRING "Date of this version's release (YYYY-MM-DD)")
set(AMPORA_ICON_SIZES 16 22 24 32 48 64 128 256)

# Icons rendered from the one SVG at build time.
add_executable(IconRenderer ${CMAKE_CURRENT_LIST_DIR}/IconRenderer.cpp)
target_link_libraries(IconRenderer PRIVATE ampora_common_cfg Qt6::Gui Qt6::Svg)
set(AMPORA_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
set(rendered)
foreach(size IN LISTS AMPORA_ICON_SIZES)
  list(APPEND rendered "${AMPORA_ICON_DIR}/${size}x${size}/apps/org.ampora.Ampora.png")
endforeach()
add_custom_command(OUTPUT ${rendered}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:IconRenderer>
          "${CMAKE_CURRENT_LIST_DIR}/../org.ampora.Ampora.svg" "${AMPORA_ICON_DIR}" ${AMPORA_ICON_SIZES}
  DEPENDS IconRenderer "${CMAKE_CURRENT_LIST_DIR}/../org.ampora.Ampora.svg"
  COMMENT "Rendering the application icon")
add_custom_target(AmporaIcons ALL DEPENDS ${rendered})

# The metainfo names the screenshots that the README shows.
set(AMPORA_METAINFO_SCREENSHOTS "")
set(default_screenshot " type=\"default\"")
foreach(shot IN ITEMS
    "panel-light|The charge beside the icon on a light panel"
    "panel-dark|The charge beside the icon on a dark panel"
    "main-window-light|The main window under the panel icon"
    "history-light|The power history of a week"
    "preferences-light|The preferences"
    "notification-light|A low-battery notification")
  string(REPLACE "|" ";" parts "${shot}")
  list(GET parts 0 file)
  list(GET parts 1 caption)
  string(APPEND AMPORA_METAINFO_SCREENSHOTS
    "    <screenshot${default_screenshot}>\n"
    "      <caption>${caption}</caption>\n"
    "      <image>${AMPORA_SCREENSHOT_BASE_URL}/${file}.png</image>\n"
    "    </screenshot>\n")
  set(default_screenshot "")
endforeach()
string(STRIP "${AMPORA_METAINFO_SCREENSHOTS}" AMPORA_METAINFO_SCREENSHOTS)
set(AMPORA_METAINFO_SCREENSHOTS "    ${AMPORA_METAINFO_SCREENSHOTS}")
set(AMPORA_METAINFO_URLS "")
if(AMPORA_WEBSITE_URL)
  string(APPEND AMPORA_METAINFO_URLS "  <url type=\"homepage\">${AMPORA_WEBSITE_URL}</url>\n")
endif()
if(AMPORA_SUPPORT_URL)
  string(APPEND AMPORA_METAINFO_URLS "  <url type=\"help\">${AMPORA_SUPPORT_URL}</url>\n")
endif()
set(AMPORA_METAINFO "${CMAKE_BINARY_DIR}/org.ampora.Ampora.metainfo.xml")
configure_file(${CMAKE_CURRENT_LIST_DIR}/org.ampora.Ampora.metainfo.xml.in "${AMPORA_METAINFO}" @ONLY)

include(GNUInstallDirs)
install(DIRECTORY "${CMAKE_BINARY_DIR}/Ampora.app" DESTINATION "${AMPORA_INSTALL_BUNDLE_PARENT}"
  USE_SOURCE_PERMISSIONS)
# `ampora` is a relative link into the bundle, so the tree can move as a whole.
file(RELATIVE_PATH AMPORA_BIN_TO_APP "/${CMAKE_INSTALL_BINDIR}"
  "/${AMPORA_INSTALL_BUNDLE_PARENT}/Ampora.app/Contents/MacOS/Ampora")
install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK \"${AMPORA_BIN_TO_APP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ampora\" SYMBOLIC)")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../org.ampora.Ampora.desktop
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${AMPORA_METAINFO}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../org.ampora.Ampora.svg
  DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
foreach(size IN LISTS AMPORA_ICON_SIZES)
  install(FILES "${AMPORA_ICON_DIR}/${size}x${size}/apps/org.ampora.Ampora.png"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/ampora.1 DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../bash-completion/ampora
  DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
