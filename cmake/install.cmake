# Install rules and the Debian package.
#
#   cmake --install build/release --prefix /usr/local
#   cpack --config build/release/CPackConfig.cmake     (scripts/package.sh)
#
# Everything installed that is not copied from the tree as it is (the icon
# sizes, the compressed manual pages and Debian changelog, the demo game) is
# made in the build folder, so the source tree stays untouched.
include(GNUInstallDirs)

set(VELQ_ICON_SIZES 16 22 24 32 48 64 128 256)
set(VELQ_APPSTREAM_ID org.velquorin.velquorin)

install(TARGETS velquorin velq_scramble RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Desktop integration: the menu entry, AppStream metadata, icons.
install(FILES data/velquorin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${VELQ_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/velquorin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The fixed sizes are drawn from the SVG, each at its own size, rather than
# scaled from one bitmap. Without rsvg-convert (librsvg2-bin, which
# scripts/install-deps.sh brings) the tree's 128-pixel picture is the only
# bitmap size installed.
find_program(VELQ_RSVG_CONVERT rsvg-convert)
if(VELQ_RSVG_CONVERT)
  set(velq_icons)
  foreach(size ${VELQ_ICON_SIZES})
    set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/velquorin.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${VELQ_RSVG_CONVERT} -w ${size} -h ${size} -o ${icon} ${CMAKE_SOURCE_DIR}/data/velquorin.svg
      DEPENDS ${CMAKE_SOURCE_DIR}/data/velquorin.svg
      COMMENT "Drawing the ${size}x${size} icon")
    list(APPEND velq_icons ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(velq_icons ALL DEPENDS ${velq_icons})
else()
  message(STATUS "rsvg-convert not found: only the 128x128 icon is installed (librsvg2-bin brings it)")
  install(FILES data/velquorin.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
endif()

# Manual pages and the Debian changelog are installed compressed, as
# Debian wants them; -n keeps the name and time out so the bytes depend on
# the text alone.
find_program(VELQ_GZIP gzip REQUIRED)
set(velq_compressed)
foreach(page velquorin.6 velq_scramble.6)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${VELQ_GZIP} -9nc ${CMAKE_SOURCE_DIR}/docs/${page} > ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/${page}
    VERBATIM)
  list(APPEND velq_compressed ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()
# The package is native (its version is the project's own, with no Debian
# revision), so its changelog is changelog.gz.
set(velq_changelog ${CMAKE_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${velq_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debian
  COMMAND ${VELQ_GZIP} -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${velq_changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
list(APPEND velq_compressed ${velq_changelog})
add_custom_target(velq_compressed_docs ALL DEPENDS ${velq_compressed})

# bash-completion loads a command's completion from a file of the command's
# own name, so the one file goes in under both names.
set(velq_completions ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES data/velquorin.bash-completion DESTINATION ${velq_completions} RENAME velquorin)
install(FILES data/velquorin.bash-completion DESTINATION ${velq_completions} RENAME velq_scramble)

# Documentation: the README, the authors' guides, the example games' inputs,
# laid out as in the tree so the README's links lead somewhere.
install(FILES README.md packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/first-game.md docs/script-reference.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${velq_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/first-game DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES examples/demo/play-through.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/demo)

# The demo game as the build put it together; it is read-only once
# installed, so its saves go to the player's own per-game folder.
install(DIRECTORY ${VELQ_DEMO_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/velquorin/demo)

# What the install rules take from the build: scripts/package.sh builds
# this alone, not the tests, when it makes a package from a fresh folder.
add_custom_target(velq_installables)
add_dependencies(velq_installables velquorin velq_scramble demo_game velq_compressed_docs)
if(TARGET velq_icons)
  add_dependencies(velq_installables velq_icons)
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velquorin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Velquorin maintainers <maintainers@users.noreply.c-seed-de341289.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for Velquorin visual-novel games")
# CPack indents each line of the long description and writes an empty one
# as the " ." Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Velquorin plays visual novels written in the Velquorin script language: a
game author's Shift-JIS script becomes a 640x480 game with pictures and
sprites, transitions, Japanese text drawn character by character, click
waits and a menu bar of player settings, with MIDI music, sounds and
movies.

A headless mode with a virtual clock, scripted input and a transcript
plays a game through automatically, and a checker reports script
problems without running the game. A short demo game is included.")
# Not "games": Debian puts a games section package's programs in /usr/games,
# which is not on root's PATH nor on many a container's, and a player is a
# program more than a game. The desktop entry's categories still file it
# under Games in the menu.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The libraries the programs link come from dpkg-shlibdeps. The ones loaded
# on first use (the sound card and game controllers, MP3, movies, MIDI, archives,
# the text server) are not linked, so they are named here, by the sonames
# the loaders ask for: libav's follow its headers' major versions, SDL's,
# mpg123's, FluidSynth's, libarchive's and libwebsockets' are written in
# src/platform/audio/lazy_libraries.cpp, src/platform/plugins/lazy_archive.cpp
# and src/platform/text_out/text_server.cpp.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(velq_loaded_packages libsdl2-2.0-0 libmpg123-0 libfluidsynth3 libarchive13 libwebsockets17)
foreach(lib avformat avcodec avutil swscale swresample)
  string(REGEX MATCH "^[0-9]+" major "${LIBAV_lib${lib}_VERSION}")
  list(APPEND velq_loaded_packages lib${lib}${major})
endforeach()
list(JOIN velq_loaded_packages ", " velq_loaded_packages)
# Text needs a Japanese font (any that provides fonts-japanese-gothic will
# do); MIDI without a SoundFont is silent but the game goes on.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${velq_loaded_packages}, fonts-ipafont-gothic | fonts-japanese-gothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fluid-soundfont-gm")
include(CPack)
