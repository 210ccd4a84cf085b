# Writes OUT/runwait.manifest, the application manifest IN without its UTF-8
# code page and all else the same, and OUT/runwait_ansi.rc, the product's
# resource script with that manifest in its place.
file(READ "${IN}" manifest)
string(REGEX REPLACE "<activeCodePage[^>]*>UTF-8</activeCodePage>" "" ansi "${manifest}")
if(ansi STREQUAL manifest)
  message(FATAL_ERROR "${IN} names no UTF-8 code page to take out")
endif()
file(WRITE "${OUT}/runwait.manifest" "${ansi}")
file(WRITE "${OUT}/runwait_ansi.rc" "#include \"version.rc\"\n")
