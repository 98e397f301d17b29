# The browser build: the same modules compiled by emscripten against the libraries that
# scripts/web-deps.sh builds, linked into splashdown.js/.wasm with the assets packed beside them.
include(${CMAKE_CURRENT_LIST_DIR}/web-deps.cmake)

# Threads need shared memory, so every object is built for it; exceptions are WebAssembly's own.
add_compile_options(-pthread -fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-pthread -fwasm-exceptions)

# Header-only Debian libraries without a prefix of their own: only their folders, never all of
# /usr/include, which holds the desktop's C library.
set(_web_include "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${_web_include}")
file(CREATE_LINK /usr/include/tweeny "${_web_include}/tweeny" SYMBOLIC)
include_directories(SYSTEM "${_web_include}")

add_library(Threads::Threads INTERFACE IMPORTED)

file(WRITE "${CMAKE_BINARY_DIR}/web-runtime-helpers.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")

function(splashdown_web_program target)
  set(page "${CMAKE_BINARY_DIR}/page")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${page}" SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web,worker
    -sPTHREAD_POOL_SIZE=4
    -sFETCH=1
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sEXIT_RUNTIME=0
    -sINVOKE_RUN=0
    -sEXPORTED_RUNTIME_METHODS=FS,ENV,callMain,ccall,addRunDependency,removeRunDependency
    -sFORCE_FILESYSTEM=1
    # SDL's audio and timer code call these runtime helpers by name (a file: the names hold '$').
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-runtime-helpers.json"
    -lidbfs.js
    "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets"
    "--preload-file=${SPLASHDOWN_WEB_FONT_DIR}@/fonts"
    --exclude-file=*.stamp)
  # The page's own files (shell, service worker, manifest, icons) sit beside the program.
  file(GLOB page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_files} "${page}"
    COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -P ${CMAKE_SOURCE_DIR}/cmake/web-version.cmake
    VERBATIM)
endfunction()

# The manifest's icons, drawn by a native build of the game (SPLASHDOWN_ICON_TOOL) from its own art.
function(splashdown_web_icons target)
  if(NOT SPLASHDOWN_ICON_TOOL)
    message(FATAL_ERROR "the page's icons need a native splashdown: pass -DSPLASHDOWN_ICON_TOOL=PATH")
  endif()
  set(dir "${CMAKE_BINARY_DIR}/web-icons")
  splashdown_icons(files "${dir}" splashdown 192 512)
  add_custom_target(web_icons ALL DEPENDS ${files}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/page"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${dir}/192x192/splashdown.png" "${CMAKE_BINARY_DIR}/page/icon-192.png"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${dir}/512x512/splashdown.png" "${CMAKE_BINARY_DIR}/page/icon-512.png"
    VERBATIM)
  # The service worker's version covers the icons, so they are drawn first.
  add_dependencies(${target} web_icons)
endfunction()
