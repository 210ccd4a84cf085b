# The toolchain's shared C++ runtime (libstdc++-6.dll, libgcc_s's and
# winpthread's), copied into runtime-bin, where GoogleTest's DLL is built
# too, for a build whose test programs are linked as MSYS2 links them.
# None of them may sit beside the programs: a program started without the
# tests' PATH must not find them, as on Windows.
set(RUNWAIT_RUNTIME_DLLS libstdc++-6.dll libgcc_s_dw2-1.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
file(MAKE_DIRECTORY ${RUNWAIT_RUNTIME_DIR})
set(found "")
foreach(dll ${RUNWAIT_RUNTIME_DLLS})
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${path}" AND EXISTS "${path}")
    file(COPY ${path} DESTINATION ${RUNWAIT_RUNTIME_DIR})
    list(APPEND found ${dll})
  endif()
endforeach()
if(NOT "libstdc++-6.dll" IN_LIST found OR NOT "libwinpthread-1.dll" IN_LIST found)
  message(FATAL_ERROR "runwait: ${CMAKE_CXX_COMPILER} has no shared C++ runtime to link the test "
                      "programs to (found: ${found})")
endif()
message(STATUS "runwait: the test programs take ${found} from ${RUNWAIT_RUNTIME_DIR}")
