# The release package: cmake --build --preset win32 --target package makes
# runwait-<version>-win32.zip with both programs (runwait.exe, 32-bit, and
# runwait64.exe, 64-bit), their checksums and their papers. The 64-bit one
# is built here too, from the same sources, in a folder of its own.
install(TARGETS runwait RUNTIME DESTINATION .)
set(RUNWAIT_PACKAGED runwait.exe)
find_program(RUNWAIT_X64_CXX x86_64-w64-mingw32-g++)
if(RUNWAIT_X64_CXX)
  set(x64 ${CMAKE_BINARY_DIR}/x64)
  add_custom_target(runwait64 ALL
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${x64} -G ${CMAKE_GENERATOR}
            -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-x86-64.cmake
            -DCMAKE_BUILD_TYPE=MinSizeRel > ${CMAKE_BINARY_DIR}/x64-configure.log
    COMMAND ${CMAKE_COMMAND} --build ${x64} --target runwait
    BYPRODUCTS ${x64}/runwait.exe
    VERBATIM)
  install(PROGRAMS ${x64}/runwait.exe DESTINATION . RENAME runwait64.exe)
  # The 32-bit test programs start the 64-bit runwait too, as a 32-bit
  # caller on 64-bit Windows would, with a 32-bit interpreter behind it.
  string(REPLACE "/" "\\" x64exe "Z:${x64}/runwait.exe")
  add_test(NAME wine.from_32_bit.runwait64
           COMMAND wine_tests --gtest_filter=process.*:channels.*:unicode.*:ctrl.*:faults.*
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(wine.from_32_bit.runwait64 PROPERTIES
                       ENVIRONMENT "RUNWAIT_EXE=${x64exe}" TIMEOUT 600)
  list(APPEND RUNWAIT_PACKAGED runwait64.exe)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
              ${CMAKE_SOURCE_DIR}/CHANGELOG.md
        DESTINATION .)
# The checksums of the programs as they stand in the package.
install(CODE "
  set(staged \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(files \"\")
  foreach(name ${RUNWAIT_PACKAGED})
    list(APPEND files \"\${staged}/\${name}\")
  endforeach()
  execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DOUT=\${staged}/SHA256SUMS\" \"-DFILES=\${files}\"
                          -P \"${CMAKE_SOURCE_DIR}/cmake/sha256sums.cmake\")
")
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME runwait)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME runwait-${PROJECT_VERSION}-win32)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
include(CPack)


add_test(NAME package.contents
         COMMAND ${CMAKE_SOURCE_DIR}/tools/check-package ${CMAKE_BINARY_DIR}
                 runwait-${PROJECT_VERSION}-win32 CHANGELOG.md LICENSE README.md SHA256SUMS
                 ${RUNWAIT_PACKAGED})
