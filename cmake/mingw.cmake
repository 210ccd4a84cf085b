# What both Windows cross builds share; the toolchain file that includes
# this sets RUNWAIT_MINGW to the compiler's target triplet and the processor.
# The posix thread model: GoogleTest needs std::mutex, which the win32 one
# lacks. runwait.exe itself uses no runtime and comes out the same.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${RUNWAIT_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RUNWAIT_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${RUNWAIT_MINGW}-windres)
# The objects' reader, of the same binutils as the compiler.
find_program(RUNWAIT_NM NAMES ${RUNWAIT_MINGW}-nm REQUIRED)
set(CMAKE_FIND_ROOT_PATH /usr/${RUNWAIT_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/lib/wine-in-pty)
