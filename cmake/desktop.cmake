# The desktop side of the program: where the installed game finds its assets, its icons drawn by
# the game itself, the desktop entry, AppStream metadata, the manual page, `cmake --install`, and
# the Debian package (`cpack -G DEB` in a build folder; `./run --package` does it in Release).
include(GNUInstallDirs)

set(SPLASHDOWN_APP_ID "org.splashdown.Splashdown")
set(SPLASHDOWN_MAINTAINER "Splashdown developers <dev@splashdown.games>" CACHE STRING "The package's maintainer")
set(SPLASHDOWN_HOMEPAGE "https://splashdown.games/" CACHE STRING "The game's home page")
# Sizes desktops look up in the hicolor theme; the browser's manifest asks `splashdown icon` for its own.
set(SPLASHDOWN_ICON_SIZES 16 22 24 32 48 64 128 256 512)

# Only a program inside this build folder may fall back to the source tree's assets.
target_compile_definitions(app_lib PUBLIC SPLASHDOWN_BINARY_DIR="${CMAKE_BINARY_DIR}")
target_compile_definitions(splashdown PRIVATE SPLASHDOWN_VERSION="${PROJECT_VERSION}")

# A native program to draw icons with when this build's own cannot run here (a browser build).
set(SPLASHDOWN_ICON_TOOL "" CACHE FILEPATH "A native splashdown that draws the icons (default: this build's)")

# splashdown_icons(OUT_VAR DIR NAME SIZE...): rules drawing DIR/<S>x<S>/NAME.png for each size,
# the files listed in OUT_VAR; the browser's manifest takes its icons from here as well.
function(splashdown_icons out dir name)
  if(SPLASHDOWN_ICON_TOOL)
    set(tool ${SPLASHDOWN_ICON_TOOL})
    set(depends "")
  else()
    set(tool $<TARGET_FILE:splashdown>)
    set(depends splashdown)
  endif()
  set(files "")
  foreach(size IN LISTS ARGN)
    set(png ${dir}/${size}x${size}/${name}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/${size}x${size}
      COMMAND ${tool} icon ${size} ${png}
      DEPENDS ${depends}
      COMMENT "Drawing the ${size} px icon" VERBATIM)
    list(APPEND files ${png})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The page takes only the icons from here (cmake/web.cmake); the rest is the desktop's.
if(EMSCRIPTEN)
  return()
endif()

set(desktop_out ${CMAKE_BINARY_DIR}/desktop)
splashdown_icons(icon_files ${desktop_out}/icons ${SPLASHDOWN_APP_ID} ${SPLASHDOWN_ICON_SIZES})
foreach(size IN LISTS SPLASHDOWN_ICON_SIZES)
  install(FILES ${desktop_out}/icons/${size}x${size}/${SPLASHDOWN_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

string(TIMESTAMP SPLASHDOWN_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP SPLASHDOWN_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(desktop/splashdown.desktop.in ${desktop_out}/${SPLASHDOWN_APP_ID}.desktop @ONLY)
configure_file(desktop/splashdown.metainfo.xml.in ${desktop_out}/${SPLASHDOWN_APP_ID}.metainfo.xml @ONLY)
configure_file(desktop/splashdown.6.in ${desktop_out}/splashdown.6 @ONLY)
configure_file(desktop/changelog.in ${desktop_out}/changelog @ONLY)

# Debian wants manual pages and changelogs compressed, without a time stamp in the header.
set(gz_files "")
foreach(name splashdown.6 changelog)
  add_custom_command(OUTPUT ${desktop_out}/${name}.gz
    COMMAND gzip -9nkf ${desktop_out}/${name}
    DEPENDS ${desktop_out}/${name} VERBATIM)
  list(APPEND gz_files ${desktop_out}/${name}.gz)
endforeach()
add_custom_target(desktop_files ALL DEPENDS ${icon_files} ${gz_files})

install(TARGETS splashdown RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/splashdown/assets)
install(FILES ${desktop_out}/${SPLASHDOWN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_out}/${SPLASHDOWN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop_out}/splashdown.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${desktop_out}/changelog.gz desktop/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/splashdown)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME splashdown)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${SPLASHDOWN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual game of diving, flying and splashing down")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Steer a little craft under the sea, shoot out of the water, fly as high as
you can, spin backflips and line up for the re-entry: the angle at which you
hit the water decides whether you speed up or crash. Gold from each play buys
upgrades and new craft.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SPLASHDOWN_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps sees only what the loader links; these are opened late (engine/core/shared_library.hpp)
# or read as files.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-ttf-2.0-0, libsdl2-image-2.0-0, libcurl4 | libcurl3-gnutls, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Debian keeps games in /usr/games; a plain `cmake --install` keeps bin/, which is on everyone's PATH.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/debian_games_dir.cmake)
include(CPack)

if(SPLASHDOWN_TESTS)
  find_program(SPLASHDOWN_SH bash REQUIRED)
  add_test(NAME install.moved_prefix_runs_without_the_source_tree
    COMMAND ${SPLASHDOWN_SH} ${CMAKE_SOURCE_DIR}/tests/install/moved_prefix.sh ${CMAKE_BINARY_DIR})
  add_test(NAME install.unpacked_package_runs
    COMMAND ${SPLASHDOWN_SH} ${CMAKE_SOURCE_DIR}/tests/install/unpacked_package.sh ${CMAKE_BINARY_DIR} ${SPLASHDOWN_APP_ID})
  set_tests_properties(install.moved_prefix_runs_without_the_source_tree install.unpacked_package_runs
    PROPERTIES TIMEOUT 300)
endif()
