# What "cmake --install" (and so "make install" and the Debian package) puts where. Paths are
# relative to the prefix, so DESTDIR and --prefix both apply.
include(GNUInstallDirs)

# vorpel and vorpel-batch share a folder of their own: the settings file and NAME.lst lie beside
# the executable when its user may write there (~/.local/lib/vorpel), and vorpel-batch reads the
# drive map from the same file. The same folder as earlier installs, so their settings stay.
set(VORPEL_INSTALL_PROGRAMDIR "lib/vorpel" CACHE STRING
    "Folder (below the prefix) of vorpel and vorpel-batch")

install(TARGETS vorpel vorpel-batch RUNTIME DESTINATION ${VORPEL_INSTALL_PROGRAMDIR})

# The commands on the PATH are relative links to them, valid under any prefix and DESTDIR.
set(links "${PROJECT_BINARY_DIR}/install-links")
file(MAKE_DIRECTORY "${links}")
foreach(program vorpel vorpel-batch)
  file(RELATIVE_PATH target "/prefix/${CMAKE_INSTALL_BINDIR}"
       "/prefix/${VORPEL_INSTALL_PROGRAMDIR}/${program}")
  file(CREATE_LINK "${target}" "${links}/${program}" SYMBOLIC)
  install(FILES "${links}/${program}" DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# Desktop integration: the entry (with the installed program's full path), the file type of link
# files, the icons, and the AppStream metainfo that software centres read.
set(resources "${PROJECT_SOURCE_DIR}/resources")
install(CODE "set(VORPEL_SOURCE_ENTRY \"${resources}/vorpel.desktop\")
set(VORPEL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(VORPEL_APPLICATIONS_DIR \"${CMAKE_INSTALL_DATADIR}/applications\")
set(VORPEL_ENTRY_WORK_DIR \"${PROJECT_BINARY_DIR}/install-entry\")")
install(SCRIPT "${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake")
install(FILES "${resources}/vorpel-mime.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME vorpel.xml)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES "${resources}/icons/${size}x${size}/vorpel.png"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES "${resources}/icons/vorpel.svg"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES "${resources}/example.vorpel_nc.Vorpel.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES "${resources}/vorpel-batch.bash-completion"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME vorpel-batch)

# The manual pages in English and in Japanese (under man/ja, which man shows in a Japanese
# locale), each language from one source in docs/manual; the English JSON report's keys from
# README.md.
find_program(AWK NAMES awk mawk gawk REQUIRED)
find_program(GZIP gzip REQUIRED)
set(manual_script "${PROJECT_SOURCE_DIR}/cmake/manual-page.awk")
foreach(language en ja)
  if(language STREQUAL "en")
    set(manual_source "${PROJECT_SOURCE_DIR}/docs/manual/vorpel.roff")
    set(manual_folder "${PROJECT_BINARY_DIR}/man/man1")
    set(manual_destination "${CMAKE_INSTALL_MANDIR}/man1")
  else()
    set(manual_source "${PROJECT_SOURCE_DIR}/docs/manual/vorpel.${language}.roff")
    set(manual_folder "${PROJECT_BINARY_DIR}/man/${language}/man1")
    set(manual_destination "${CMAKE_INSTALL_MANDIR}/${language}/man1")
  endif()
  set(manual_pages)
  foreach(page vorpel vorpel-batch)
    set(out "${manual_folder}/${page}.1")
    add_custom_command(
      OUTPUT "${out}.gz"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${manual_folder}"
      COMMAND ${AWK} -v page=${page} -v version=${PROJECT_VERSION} -f "${manual_script}"
              "${manual_source}" "${PROJECT_SOURCE_DIR}/README.md" > "${out}"
      # -n: no name or time stamp inside, so the same source gives the same bytes.
      COMMAND ${GZIP} -9nf "${out}"
      DEPENDS "${manual_source}" "${manual_script}" "${PROJECT_SOURCE_DIR}/README.md"
      COMMENT "Manual page ${page}(1), ${language}"
      VERBATIM)
    list(APPEND manual_pages "${out}.gz")
  endforeach()
  add_custom_target(manual_pages_${language} ALL DEPENDS ${manual_pages})
  install(FILES ${manual_pages} DESTINATION "${manual_destination}")
endforeach()

# The package's copyright and changelog, where Debian looks for them.
set(changelog "${PROJECT_BINARY_DIR}/doc/changelog.gz")
add_custom_command(
  OUTPUT "${changelog}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/doc"
  COMMAND ${GZIP} -9nc "${resources}/debian/changelog" > "${changelog}"
  DEPENDS "${resources}/debian/changelog"
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS "${changelog}")
install(FILES "${resources}/debian/copyright" "${changelog}"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vorpel)
