# Run by CPack between its install into the staging tree and the packing:
# turns the plain install into Debian's layout. The binary moves to games/
# (Debian puts games there; the desktop entry runs it by name from the PATH),
# binaries are stripped as Debian's own tools strip them, the manual page is
# compressed, and the copyright file and the changelog take their places
# under share/doc/tavorin.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

# Files of a package are compressed without a name or a time in the header,
# so the same input gives the same package.
function(compress file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${file}: ${result}")
  endif()
endfunction()

if(EXISTS "${root}/${CPACK_TAVORIN_BINDIR}/tavorin" AND NOT CPACK_TAVORIN_BINDIR STREQUAL "games")
  file(MAKE_DIRECTORY "${root}/games")
  file(RENAME "${root}/${CPACK_TAVORIN_BINDIR}/tavorin" "${root}/games/tavorin")
  file(GLOB left "${root}/${CPACK_TAVORIN_BINDIR}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${root}/${CPACK_TAVORIN_BINDIR}")
  endif()
endif()

# The symbols, and the compiler's notes that a stripped binary still holds.
file(GLOB_RECURSE files LIST_DIRECTORIES false "${root}/*")
foreach(file IN LISTS files)
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46" AND NOT IS_SYMLINK "${file}")
    execute_process(COMMAND "${CPACK_TAVORIN_STRIP}" --remove-section=.comment --remove-section=.note "${file}"
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "strip ${file}: ${result}")
    endif()
  endif()
endforeach()

compress("${root}/${CPACK_TAVORIN_MANDIR}/man6/tavorin.6")

set(doc "${root}/share/doc/tavorin")
file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${CPACK_TAVORIN_COPYRIGHT}" "${doc}/copyright")

# A date and time as the changelog writes it (RFC 5322), from the release date.
execute_process(COMMAND date -u -R -d "${CPACK_TAVORIN_RELEASE_DATE}" OUTPUT_VARIABLE when
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "date: cannot read the release date ${CPACK_TAVORIN_RELEASE_DATE}")
endif()
# The package is native (its packaging is the project's own), so its Debian
# changelog is changelog.gz.
file(WRITE "${doc}/changelog"
     "tavorin (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
     "  * Packaged with CPack from the CMake build.\n\n"
     " -- ${CPACK_PACKAGE_CONTACT}  ${when}\n")
compress("${doc}/changelog")
