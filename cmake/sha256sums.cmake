# Writes OUT in the format that `sha256sum -c` reads: the SHA-256 of each of
# FILES (a ;-list of paths), two spaces, the file's name.
set(text "")
foreach(file IN LISTS FILES)
  file(SHA256 "${file}" hash)
  get_filename_component(name "${file}" NAME)
  string(APPEND text "${hash}  ${name}\n")
endforeach()
file(WRITE "${OUT}" "${text}")
