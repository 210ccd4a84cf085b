# The release package of this architecture: cmake --build --preset win32
# --target package makes runwait-<version>-win32.zip, and the win64 preset
# runwait-<version>-win64.zip. Each holds the runwait.exe that its preset
# built and tested, under that one name, its papers and docs/, and
# SHA256SUMS with a line for every other file. With RUNWAIT_PACKAGE_REPO
# (<owner>/<name>) in the environment, the lines of the papers that a user
# runs or follows name that repository and this version, and the README's
# word on the placeholder says which repository it is, and they say what
# RUNWAIT_PACKAGE_WINDOWS says of its Windows jobs (cmake/fill-owner.cmake);
# without it, the papers are the tree's, byte for byte. With RUNWAIT_SIGN_PFX and
# RUNWAIT_SIGN_PASSWORD_FILE in the environment of the package build, the
# packaged runwait.exe is signed (tools/sign) before its sum is taken; the
# tested build/<preset>/runwait.exe stays unsigned. A signing that fails
# leaves no package.
set(RUNWAIT_PACKAGE runwait-${PROJECT_VERSION}-${RUNWAIT_ARCH})
install(TARGETS runwait RUNTIME DESTINATION .)
# The papers, and the documents that the README links to, so that every
# link of an unpacked package leads somewhere.
file(GLOB RUNWAIT_DOCS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/docs/*.md)
set(RUNWAIT_PAPERS README.md LICENSE CHANGELOG.md ${RUNWAIT_DOCS})
# A folder as CMake 3.31 and later want it, with no "./" before it, so that
# they build without a warning: "docs", or "." for the package's root.
foreach(paper ${RUNWAIT_PAPERS})
  get_filename_component(folder ${paper} DIRECTORY)
  if(folder STREQUAL "")
    set(folder .)
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/${paper} DESTINATION ${folder})
endforeach()
install(CODE "
  set(staged \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  if(NOT \"\$ENV{RUNWAIT_PACKAGE_REPO}\" STREQUAL \"\")
    execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DSTAGED=\${staged}\" \"-DREPO=\$ENV{RUNWAIT_PACKAGE_REPO}\" \"-DVERSION=${PROJECT_VERSION}\"
                            \"-DWINDOWS=\$ENV{RUNWAIT_PACKAGE_WINDOWS}\"
                            \"-DFILES=${RUNWAIT_PAPERS}\" -P \"${CMAKE_SOURCE_DIR}/cmake/fill-owner.cmake\"
                    RESULT_VARIABLE filled)
    if(NOT filled EQUAL 0)
      message(FATAL_ERROR \"the papers could not be given the repository's address\")
    endif()
  endif()
  if(NOT \"\$ENV{RUNWAIT_SIGN_PFX}\$ENV{RUNWAIT_SIGN_PASSWORD_FILE}\" STREQUAL \"\")
    execute_process(COMMAND \"${CMAKE_SOURCE_DIR}/tools/sign\" \"\${staged}/runwait.exe\"
                    RESULT_VARIABLE signed)
    if(NOT signed EQUAL 0)
      file(REMOVE \"${CMAKE_BINARY_DIR}/${RUNWAIT_PACKAGE}.zip\")
      message(FATAL_ERROR \"runwait.exe could not be signed: no package is made\")
    endif()
  endif()
  execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DOUT=\${staged}/SHA256SUMS\" \"-DBASE=\${staged}\"
                          \"-DFILES=runwait.exe;${RUNWAIT_PAPERS}\"
                          -P \"${CMAKE_SOURCE_DIR}/cmake/sha256sums.cmake\")
")
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME runwait)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${RUNWAIT_PACKAGE})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
include(CPack)
