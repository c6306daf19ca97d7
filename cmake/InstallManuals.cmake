# Installs the manuals into DESTINATION under their installed names, each naming the others as the
# install does (run by `cmake --install`; SOURCE_DIR, DESTINATION and MANUALS, a list of
# SOURCE=INSTALLED pairs of paths below SOURCE_DIR and DESTINATION, are set by the caller). A
# manual's source path in any manual's text or link becomes its installed name ("driver/README.md"
# becomes "driver.md"); a link to a developer's file of the source tree, which the install does not
# hold, becomes the file's name and "(in the source tree)".
foreach(manual ${MANUALS})
  string(REPLACE "=" ";" manual "${manual}")
  list(GET manual 0 source)
  list(GET manual 1 installed)
  file(READ "${SOURCE_DIR}/${source}" text)
  foreach(pair ${MANUALS})
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    # A whole path only: not the end of a longer one (tests/programs/README.md is no manual).
    string(REPLACE "." "\\." pattern "${from}")
    string(REGEX REPLACE "(^|[^A-Za-z0-9_./-])${pattern}" "\\1${to}" text "${text}")
  endforeach()
  # What is left of the links with a folder in their target leads into the source tree.
  string(REGEX REPLACE "\\[([^]\n]*)\\]\\([^):\n]*/[^):\n]*\\)" "\\1 (in the source tree)" text "${text}")
  file(WRITE "${DESTINATION}/${installed}" "${text}")
endforeach()
