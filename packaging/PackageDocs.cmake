# Run by CPack on the package's staging tree before it is packed: strips the programs, adds
# the copyright file and the Debian changelog, and compresses the manual pages, as Debian
# packages have them (gzip at its best compression and without a time stamp, so the same
# tree packs to the same bytes).
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${usr}/share/doc/${CPACK_PACKAGE_NAME}")
# As dh_strip does: no symbols, and no compiler notes.
foreach(program bin/melodeck libexec/melodeck/melodeck-player)
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note --strip-unneeded
                          "${usr}/${program}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip ${usr}/${program}: ${failed}")
  endif()
endforeach()

file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${CPACK_MELODECK_DEBIAN_DIR}/copyright" "${doc}/copyright")
file(CHMOD "${doc}/copyright" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

function(gzip_to source target)
  execute_process(COMMAND gzip -9n --stdout "${source}" OUTPUT_FILE "${target}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${source}: ${failed}")
  endif()
  file(CHMOD "${target}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

gzip_to("${CPACK_MELODECK_DEBIAN_DIR}/changelog" "${doc}/changelog.Debian.gz")
file(GLOB pages "${usr}/share/man/man*/*.[1-9]")
foreach(page ${pages})
  gzip_to("${page}" "${page}.gz")
  file(REMOVE "${page}")
endforeach()
