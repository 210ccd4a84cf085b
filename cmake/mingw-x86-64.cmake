# Cross build for 64-bit Windows with mingw-w64; tests run under Wine.
set(RUNWAIT_MINGW x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
