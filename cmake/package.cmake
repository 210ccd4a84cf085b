# The release package of this architecture: cmake --build --preset win32
# --target package makes runwait-<version>-win32.zip, and the win64 preset
# runwait-<version>-win64.zip. Each holds the runwait.exe that its preset
# built and tested, under that one name, its papers, and SHA256SUMS with a
# line for every other file.
install(TARGETS runwait RUNTIME DESTINATION .)
set(RUNWAIT_PAPERS README.md LICENSE CHANGELOG.md)
foreach(paper ${RUNWAIT_PAPERS})
  install(FILES ${CMAKE_SOURCE_DIR}/${paper} DESTINATION .)
endforeach()
install(CODE "
  set(staged \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(files \"\")
  foreach(name runwait.exe ${RUNWAIT_PAPERS})
    list(APPEND files \"\${staged}/\${name}\")
  endforeach()
  execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DOUT=\${staged}/SHA256SUMS\" \"-DFILES=\${files}\"
                          -P \"${CMAKE_SOURCE_DIR}/cmake/sha256sums.cmake\")
")
set(RUNWAIT_PACKAGE runwait-${PROJECT_VERSION}-${RUNWAIT_ARCH})
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME runwait)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${RUNWAIT_PACKAGE})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
include(CPack)
