# Cross build for Windows on ARM (arm64) with Debian's clang and lld against
# mingw-w64's headers; no C++ runtime exists for it there, so only the
# program and the freestanding test helpers are built, and KERNEL32's import
# library is made at build time from the functions they call.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(RUNWAIT_CLANG_TARGET aarch64-w64-windows-gnu)
find_program(RUNWAIT_CLANG NAMES clang clang-14 clang-19 REQUIRED)
find_program(RUNWAIT_CLANGXX NAMES clang++ clang++-14 clang++-19 REQUIRED)
find_program(RUNWAIT_WINDRES NAMES llvm-windres llvm-windres-14 llvm-windres-19 REQUIRED)
find_program(RUNWAIT_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 llvm-dlltool-19 REQUIRED)
# The objects' reader: the machine's own nm reads no arm64 object.
find_program(RUNWAIT_NM NAMES llvm-nm llvm-nm-14 llvm-nm-19 REQUIRED)
set(CMAKE_C_COMPILER ${RUNWAIT_CLANG})
set(CMAKE_CXX_COMPILER ${RUNWAIT_CLANGXX})
set(CMAKE_C_COMPILER_TARGET ${RUNWAIT_CLANG_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${RUNWAIT_CLANG_TARGET})
set(CMAKE_RC_COMPILER ${RUNWAIT_WINDRES})
set(CMAKE_RC_FLAGS "--target=aarch64-w64-mingw32 -I/usr/share/mingw-w64/include" CACHE STRING "")
set(CMAKE_C_FLAGS_INIT "-isystem /usr/share/mingw-w64/include")
set(CMAKE_CXX_FLAGS_INIT "-isystem /usr/share/mingw-w64/include")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")
# No library of the toolchain's: what a program links is named by it.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
