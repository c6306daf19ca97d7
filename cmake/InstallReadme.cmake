# Installs README.md as docs/README.md with its links pointing where the install puts the files
# (run by `cmake --install`; SOURCE_DIR and DESTINATION are set by the caller). A link to a file
# the install has under another name is renamed; a link to a developer's file of the source tree,
# which the install does not hold, becomes the file's name and "(in the source tree)".
file(READ "${SOURCE_DIR}/README.md" text)
# The same pairs as the install(FILES ... RENAME) rules of the top CMakeLists.txt.
set(installed_names docs/compiler.md=compiler.md docs/linker.md=linker.md docs/programs.md=programs.md
  docs/status.md=status.md driver/README.md=driver.md touchtool/README.md=touchtool.md tools/README.md=tools.md
  runtime/README.md=runtime.md)
foreach(pair ${installed_names})
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  string(REPLACE "[${from}](${from})" "[${to}](${to})" text "${text}")
endforeach()
# What is left of the links with a folder in their target leads into the source tree.
string(REGEX REPLACE "\\[([^]\n]*)\\]\\([^):\n]*/[^):\n]*\\)" "\\1 (in the source tree)" text "${text}")
file(WRITE "${DESTINATION}/README.md" "${text}")
