# "make package": a Debian package of what cmake/Install.cmake installs, under /usr. The Makefile
# builds it in a folder of its own, build-package, without the tests and the benchmarks.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorpel)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Vorpel NC Tools")
set(CPACK_PACKAGE_CONTACT "Vorpel NC Tools <support@vorpel-nc.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "open, check, copy and join the NC programs of a link list")
set(CPACK_PACKAGE_DESCRIPTION
    "A link file lists the NC program files that belong together, one FILE= line
each. Vorpel loads one and shows its lines, opens the selected line's file,
checks that every listed file exists, copies them all into a folder, joins them
into one file, finds text in the list, and edits the list, in code page 932
(Shift-JIS) byte for byte. vorpel-batch does the check, the copy and the join
from a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.vorpel-nc.example/")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The shared libraries' packages, found by dpkg-shlibdeps, and what the program needs at run
# time without linking it: Japanese texts of Qt's own dialogs, the fonts the windows ask for, and
# the desktop's opener of files and addresses.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-ipafont-gothic, xdg-utils")
# A Wayland session and the GTK desktop's look: the program runs without them, through XWayland
# and Qt's own style. "SendTo(送る)に登録" refreshes the user's entries' cache with
# desktop-file-utils, so that "Open With" keeps offering the program.
# gio (libglib2.0-bin) starts the desktop's program for a file, the plain-text one for an NC program
# whose type has none; without it the file is only handed to the desktop.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-gtk-platformtheme, desktop-file-utils, libglib2.0-bin")
# Finished as Debian's tools would: stripped of the compiler's notes, with the lintian overrides,
# and the size dpkg and apt show and check the disk against counted as dpkg counts it.
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/PackageFinish.cmake")
set(CPACK_VORPEL_LINTIAN_OVERRIDES "${PROJECT_SOURCE_DIR}/resources/debian/lintian-overrides")
include(CPack)
