# cmake -DNM=<nm> -DOBJECT=<object> -P cmake/no-libcall-check.cmake
# Fails, naming them, when the object calls memset, memcpy or memmove: what a
# program linked with -nostdlib and no startup.cpp cannot resolve.
execute_process(COMMAND ${NM} ${OBJECT} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "no-libcall: ${NM} could not read ${OBJECT} (${status})")
endif()
if(NOT symbols MATCHES "ZeroBytes")
  message(FATAL_ERROR "no-libcall: ${OBJECT} holds no ZeroBytes: not the object of the byte loops\n${symbols}")
endif()
string(REGEX MATCHALL "[ \t]U[ \t]+_*(memset|memcpy|memmove)" calls "${symbols}")
if(calls)
  message(FATAL_ERROR "no-libcall: the byte loops became library calls: ${calls}\n${symbols}")
endif()
message(STATUS "no-libcall: the byte loops call no memset, memcpy or memmove")
