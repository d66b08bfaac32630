# Install rules: the game as a distribution installs it (DESTDIR staging works), with the
# binary in games/ and its data in share/games/grubbo/ under the prefix, a launcher, icons,
# AppStream metainfo, a man page and the licences.
include(GNUInstallDirs)

set(GRUBBO_INSTALL_GAMESDIR games CACHE STRING "Where the game binary goes, under the prefix")
set(GRUBBO_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/grubbo
    CACHE STRING "Where the game's data goes, under the prefix")
# The metainfo names the game's web page and its screenshot there (screenshots/play.png): the
# picture is assets/desktop/screenshots/play.png, which the installed_e2e test takes anew as
# build/screenshots/play.png.
set(GRUBBO_HOMEPAGE "https://grubbo.example/" CACHE STRING
    "The game's web page, named in the metainfo (with its screenshot under screenshots/)")
option(GRUBBO_FONT_LINKS
  "Install the fonts as links to the system's font files instead of copies (distribution packages)"
  OFF)

if(IS_ABSOLUTE ${GRUBBO_INSTALL_DATADIR})
  set(GRUBBO_FULL_DATADIR ${GRUBBO_INSTALL_DATADIR})
else()
  set(GRUBBO_FULL_DATADIR ${CMAKE_INSTALL_PREFIX}/${GRUBBO_INSTALL_DATADIR})
endif()

# The compiled-in data folder, used when the game is not started in a run folder.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/program/main.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS GRUBBO_DATADIR="${GRUBBO_FULL_DATADIR}")

install(TARGETS grubbo RUNTIME DESTINATION ${GRUBBO_INSTALL_GAMESDIR})

if(GRUBBO_CONTENT)
  # Only what the game reads: a run folder may also hold a player's high score or screenshot.
  list(TRANSFORM GRUBBO_SONGS PREPEND ${GRUBBO_RUN_DIR}/media/ OUTPUT_VARIABLE song_files)
  list(TRANSFORM song_files APPEND .mid)
  install(FILES ${GRUBBO_RUN_DIR}/media/grubbo.dat ${song_files}
    DESTINATION ${GRUBBO_INSTALL_DATADIR}/media)
  list(TRANSFORM GRUBBO_LEVELS PREPEND ${GRUBBO_RUN_DIR}/ OUTPUT_VARIABLE level_files)
  list(TRANSFORM level_files APPEND .map)
  install(FILES ${level_files}
    DESTINATION ${GRUBBO_INSTALL_DATADIR})
  install(DIRECTORY ${GRUBBO_RUN_DIR}/demos/ DESTINATION ${GRUBBO_INSTALL_DATADIR}/demos)
  # The patches from a SoundFont with their licence, or the freepats index: whichever the build made.
  install(DIRECTORY ${GRUBBO_RUN_DIR}/patches/ DESTINATION ${GRUBBO_INSTALL_DATADIR}/patches)
  # The fonts' install rules live with their build rules, in tools/fonts.
endif()

set(desktop_dir ${CMAKE_SOURCE_DIR}/assets/desktop)
configure_file(${desktop_dir}/example.grubbo.grubbo.metainfo.xml.in ${CMAKE_BINARY_DIR}/example.grubbo.grubbo.metainfo.xml @ONLY)
configure_file(${desktop_dir}/grubbo.6.in ${CMAKE_BINARY_DIR}/grubbo.6 @ONLY)
install(FILES ${desktop_dir}/grubbo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/example.grubbo.grubbo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/grubbo.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/assets/media/grubbo.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The PNG icons are rendered from the same picture by tools/icons.
