# Run by CPack on its staging folder before it builds the package: the program moves from
# usr/bin to usr/games, where Debian's policy puts games (it finds its assets either way).
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/usr/bin/splashdown"
                           "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/splashdown")
foreach(program IN LISTS programs)
  get_filename_component(bin "${program}" DIRECTORY)
  get_filename_component(usr "${bin}" DIRECTORY)
  file(MAKE_DIRECTORY "${usr}/games")
  file(RENAME "${program}" "${usr}/games/splashdown")
  file(GLOB left "${bin}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${bin}")
  endif()
endforeach()
if(NOT programs)
  message(FATAL_ERROR "no usr/bin/splashdown under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
