# Writes OUT in the format that `sha256sum -c` reads in the folder BASE: the
# SHA-256 of each of FILES (a ;-list of paths below BASE), two spaces, that
# path.
set(text "")
foreach(name IN LISTS FILES)
  file(SHA256 "${BASE}/${name}" hash)
  string(APPEND text "${hash}  ${name}\n")
endforeach()
file(WRITE "${OUT}" "${text}")
