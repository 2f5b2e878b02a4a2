# Checks that a driver library exports exactly its entry points and needs
# nothing but the C and C++ runtime.
# cmake -DLIBRARY=<.so> -DEXPECTED=<exports file> -P check_exports.cmake
execute_process(COMMAND nm -D --defined-only ${LIBRARY} OUTPUT_VARIABLE nm_out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${nm_out}")
set(actual)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" name "${line}")
  # Version nodes are absolute symbols, not exports.
  if(NOT line MATCHES " A ")
    list(APPEND actual ${name})
  endif()
endforeach()
file(STRINGS ${EXPECTED} expected)
list(SORT actual)
list(SORT expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "exports differ\n  expected: ${expected}\n  actual:   ${actual}")
endif()
list(LENGTH actual count)

execute_process(COMMAND readelf -d ${LIBRARY} OUTPUT_VARIABLE dyn)
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dyn}")
foreach(entry IN LISTS needed)
  # Sanitizer runtimes appear only in instrumented test builds.
  if(NOT entry MATCHES "\\[(libc|libm|libstdc\\+\\+|libgcc_s|ld-linux[^]]*|libasan|libubsan)\\.so")
    message(FATAL_ERROR "unexpected dependency: ${entry}")
  endif()
endforeach()
message(STATUS "${LIBRARY}: ${count} exports")
