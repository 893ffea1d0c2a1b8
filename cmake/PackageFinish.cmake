# Runs after CPack has written the Debian package (CPACK_POST_BUILD_SCRIPTS) and finishes it as
# Debian's own tools would: the programs stripped of the compiler's notes (.comment, .note) as
# dh_strip does, the lintian overrides of resources/debian/lintian-overrides, and Installed-Size
# counted as dpkg-gencontrol counts it: each regular file rounded up to whole KiB, and one KiB for
# every link and folder. CPack counts each symbolic link at the size of the file it points to,
# so the commands in /usr/bin, links to the programs in /usr/lib/vorpel, made the package claim
# nearly twice the disk it takes. The package is unpacked, finished and built again.
# Variables from CPack's configuration: CPACK_PACKAGE_FILES, CPACK_VORPEL_LINTIAN_OVERRIDES.
find_program(DPKG_DEB dpkg-deb REQUIRED)
find_program(STRIP NAMES strip REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND "${DPKG_DEB}" --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)

  set(overrides "${tree}/usr/share/lintian/overrides/vorpel")
  file(MAKE_DIRECTORY "${tree}/usr/share/lintian/overrides")
  file(COPY_FILE "${CPACK_VORPEL_LINTIAN_OVERRIDES}" "${overrides}")
  file(CHMOD "${overrides}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${tree}/*")
  string(LENGTH "${tree}/" prefixLength)
  set(kib 0)
  set(files)
  foreach(entry IN LISTS entries)
    string(SUBSTRING "${entry}" ${prefixLength} -1 relative)
    if(relative STREQUAL "DEBIAN" OR relative MATCHES "^DEBIAN/")
      continue()
    endif()
    if(IS_SYMLINK "${entry}" OR IS_DIRECTORY "${entry}")
      math(EXPR kib "${kib} + 1")
      continue()
    endif()
    file(READ "${entry}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      execute_process(COMMAND "${STRIP}" --remove-section=.comment --remove-section=.note "${entry}"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()
    list(APPEND files "${relative}")
    file(SIZE "${entry}" bytes)
    math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
  endforeach()

  # The stripped programs' sums, and the size.
  execute_process(COMMAND md5sum -- ${files}
                  WORKING_DIRECTORY "${tree}" OUTPUT_VARIABLE sums COMMAND_ERROR_IS_FATAL ANY)
  file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")
  file(READ "${tree}/DEBIAN/control" control)
  string(REGEX REPLACE "(^|\n)Installed-Size: [0-9]+" "\\1Installed-Size: ${kib}" control "${control}")
  file(WRITE "${tree}/DEBIAN/control" "${control}")
  # Owned by root whoever builds it, as CPack wrote it.
  execute_process(COMMAND "${DPKG_DEB}" --root-owner-group -Zxz --build "${tree}" "${deb}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
  message(STATUS "Installed-Size: ${kib} KiB")
endforeach()
