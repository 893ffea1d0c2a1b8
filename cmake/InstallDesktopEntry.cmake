# Runs at install time (install(SCRIPT)): the desktop entry names the installed vorpel by its
# full path, which is known only now (cmake --install --prefix), so that the menu starts it even
# where the bin folder is not on the desktop session's PATH (~/.local/bin). Variables set before:
# VORPEL_SOURCE_ENTRY, VORPEL_BINDIR, VORPEL_APPLICATIONS_DIR, VORPEL_ENTRY_WORK_DIR.

set(program "${CMAKE_INSTALL_PREFIX}/${VORPEL_BINDIR}/vorpel")
if(program MATCHES "[^A-Za-z0-9_./+-]")
  # One argument in double quotes; inside them '"', '`', '$' and '\' take a backslash. Then the
  # string escaping doubles every backslash, and '%' is doubled so it is no field code.
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${program}")
  set(exec "\"${quoted}\"")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
else()
  set(exec "${program}")
endif()

file(READ "${VORPEL_SOURCE_ENTRY}" entry)
string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=${exec} %f" entry "${entry}")
file(MAKE_DIRECTORY "${VORPEL_ENTRY_WORK_DIR}")
file(WRITE "${VORPEL_ENTRY_WORK_DIR}/vorpel.desktop" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${VORPEL_APPLICATIONS_DIR}" TYPE FILE
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     FILES "${VORPEL_ENTRY_WORK_DIR}/vorpel.desktop")
