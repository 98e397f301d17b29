# The browser build's third-party libraries, from the prefix scripts/web-deps.sh builds, under the
# same target names the desktop build gets from find_package and pkg-config.
include_guard(GLOBAL)

set(SPLASHDOWN_WEB_DEPS "" CACHE PATH "Prefix of the WebAssembly libraries built by scripts/web-deps.sh")
if(NOT SPLASHDOWN_WEB_DEPS)
  # Not given: ask the script which prefix it would use, which costs nothing when it is built.
  execute_process(COMMAND "${CMAKE_CURRENT_LIST_DIR}/../scripts/web-deps.sh" --prefix
    OUTPUT_VARIABLE _web_prefix OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _web_rc ERROR_QUIET)
  if(_web_rc EQUAL 0)
    set(SPLASHDOWN_WEB_DEPS "${_web_prefix}" CACHE PATH "" FORCE)
  endif()
endif()
if(NOT EXISTS "${SPLASHDOWN_WEB_DEPS}/.libs-done")
  message(FATAL_ERROR "web libraries missing at '${SPLASHDOWN_WEB_DEPS}': run scripts/web-deps.sh and pass its output as -DSPLASHDOWN_WEB_DEPS=")
endif()

set(_web "${SPLASHDOWN_WEB_DEPS}")
# Subset fonts and the bare SDL2 page for the benchmarks, for whoever packs the page.
set(SPLASHDOWN_WEB_FONT_DIR "${_web}/share/fonts")
set(SPLASHDOWN_WEB_BARE_SDL_DIR "${_web}/share/bare-sdl")

function(_splashdown_web_lib target file)
  cmake_parse_arguments(L "" "" "INCLUDES;LINKS" ${ARGN})
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${_web}/lib/${file}"
    INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}" INTERFACE_LINK_LIBRARIES "${L_LINKS}")
endfunction()

# Desktop SDL2 exposes both include/ and include/SDL2; the sources include <SDL.h>.
_splashdown_web_lib(SDL2::SDL2 libSDL2.a INCLUDES "${_web}/include" "${_web}/include/SDL2")
_splashdown_web_lib(splashdown_web::freetype libfreetype.a INCLUDES "${_web}/include/freetype2")
_splashdown_web_lib(PkgConfig::SDL2TTF libSDL2_ttf.a INCLUDES "${_web}/include/SDL2"
  LINKS splashdown_web::freetype SDL2::SDL2)
_splashdown_web_lib(box2d::box2d libbox2d.a INCLUDES "${_web}/include")
_splashdown_web_lib(SQLite::SQLite3 libsqlite3.a INCLUDES "${_web}/include")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${_web}/include")
